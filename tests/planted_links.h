// Links as another user could plant them where Molvane replaces a file at
// the end of its links (the profile, a recording): who made the link, in
// what folder, to whose file, and whether it is followed. The rows give
// files away, so they need root; a link that is not followed leaves its
// target's bytes as they were.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

struct PlantedLink {
    const char* name;
    mode_t folder_mode;  // of the folder the link stands in
    uid_t folder_owner, link_owner, target_owner;
    bool followed;
    bool on_the_way = false;  // the link is a folder of the path, not its end
};

inline void PrintTo(const PlantedLink& row, std::ostream* os) { *os << row.name; }

constexpr uid_t kAnotherUser = 65534;

// Run as root. In a sticky folder anyone may write to, the kernel follows
// only the caller's links or the folder owner's; root follows only its own,
// and never into another user's file.
inline const PlantedLink kPlantedLinks[] = {
    {"our own link in a sticky folder", 01777, 0, 0, 0, true},
    {"another user's link in a sticky folder", 01777, 0, kAnotherUser, 0, false},
    {"another user's link in a sticky folder to their own file", 01777, 0, kAnotherUser, kAnotherUser, false},
    {"the folder owner's link in their sticky folder", 01777, kAnotherUser, kAnotherUser, 0, false},
    {"our own link in a 0755 folder", 0755, 0, 0, 0, true},
    {"another user's link in their 0755 folder", 0755, kAnotherUser, kAnotherUser, 0, false},
    {"our own link to another user's file", 0755, 0, 0, kAnotherUser, false},
    {"another user's folder link in a sticky folder", 01777, 0, kAnotherUser, kAnotherUser, false, true},
    {"another user's folder link in their 0755 folder", 0755, kAnotherUser, kAnotherUser, kAnotherUser, false, true},
    {"our own folder link in a sticky folder", 01777, 0, 0, 0, true, true},
};

// Where plant_link put things: the path to open, the link on its way, and
// the file the link leads to.
struct Planted {
    std::string path, link, target;
};

// Makes folder as the row says, with a link in it that leads to target, a
// file elsewhere that holds text: a link named name to the file, or, for a
// row on_the_way, a link "sub" to the file's folder, and path through it.
inline void plant_link(const PlantedLink& row, const std::string& folder, const std::string& name,
                       const std::string& target, const std::string& text, Planted* planted)
{
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0) << folder;
    ASSERT_EQ(chmod(folder.c_str(), row.folder_mode), 0);
    ASSERT_EQ(chown(folder.c_str(), row.folder_owner, row.folder_owner), 0);
    const std::string elsewhere = folder + ".elsewhere";
    planted->target = row.on_the_way ? elsewhere + "/" + name : target;
    if (row.on_the_way) {
        ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0) << elsewhere;
        ASSERT_EQ(chown(elsewhere.c_str(), row.target_owner, row.target_owner), 0);
    }
    std::ofstream(planted->target) << text;
    ASSERT_EQ(chmod(planted->target.c_str(), 0644), 0);
    ASSERT_EQ(chown(planted->target.c_str(), row.target_owner, row.target_owner), 0);
    planted->link = folder + "/" + (row.on_the_way ? "sub" : name);
    planted->path = row.on_the_way ? planted->link + "/" + name : planted->link;
    ASSERT_EQ(symlink((row.on_the_way ? elsewhere : target).c_str(), planted->link.c_str()), 0);
    ASSERT_EQ(lchown(planted->link.c_str(), row.link_owner, row.link_owner), 0);
}
