# median(a, m): the median of a[1] to a[m], which it sorts in place; with an
# even m, the mean of the middle two. The bench scripts load it beside their
# own program: awk -f bench/median.awk -f - FILE <<'AWK' ... AWK
function median(a, m,    i, j, t) {
    for (i = 2; i <= m; i++)
        for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
}
