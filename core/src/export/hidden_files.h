#pragma once

// The hidden names a write gives its file in the destination folder before the file has its
// own name: ".zephane.<12 hexadecimal digits>.tmp". A write killed before its end leaves such
// a file behind; the next write into that folder removes it. A write's file is locked (flock)
// from the moment it exists: it is made while the folder is locked shared and locked before
// the folder is let go of, and leftovers are looked for only while the folder is locked alone.
// So no removal of leftovers, in this process or another, takes a file still being written.

#include <filesystem>
#include <string_view>

namespace zephane::exporting {

// Whether `name` (a file name, no folder) has the exact form of our hidden names.
bool is_hidden_name(std::string_view name);

// A hidden name in `folder`, drawn at random. Any thread.
std::filesystem::path new_hidden_name(const std::filesystem::path& folder);

// A new file of `folder` under a hidden name, made exclusively and never following a link,
// open for writing and locked from the moment it exists; its name in `name`. -1 with errno
// set when it cannot be made. Any thread.
int create_hidden_file(const std::filesystem::path& folder, std::filesystem::path& name);

// Removes the files of `folder` that have a hidden name and that no write holds locked. What
// cannot be read or removed is left as it is, and so is the whole folder when it cannot be
// locked. Any thread.
void remove_leftover_files(const std::filesystem::path& folder);

}  // namespace zephane::exporting
