// Which file a path names, so that two spellings of one file (links, "..", a second hard link) are
// known as the same file.
#pragma once

#include <string>
#include <sys/types.h>

// An existing file is known by its device and inode (a symbolic link by the file it leads to); a file
// not yet made by its resolved folder and its name; a path whose folder cannot be resolved either by
// its own absolute spelling.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string place; // resolved folder '/' name, or the absolute spelling, when the file does not exist

    bool operator<(const FileIdentity& other) const;
    bool operator==(const FileIdentity& other) const;
};

// The identity of the file at `path`, relative paths taken from the working folder. Never throws and
// never fails: any path, also an empty or overlong one, has an identity.
FileIdentity fileIdentity(const std::string& path);
