# Makes a file from its template with the settings' bounds and defaults
# (@MOLVANE_MAX_BALLS@ and the others that tools/settings_values writes):
#
#   cmake -DVALUES=settings_values.cmake -DIN=file.in -DOUT=file -P configure_settings.cmake
include("${VALUES}")
configure_file("${IN}" "${OUT}" @ONLY)
