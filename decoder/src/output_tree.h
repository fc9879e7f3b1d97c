#pragma once
// Creates the items' folders and files below the output folder one path
// component at a time, from the output folder down, never following a link:
// whatever the output folder already holds (a link named like an item or in
// place of a folder, a FIFO), nothing is written outside it and nothing
// blocks. The output folder itself is the caller's and is opened as given.

#include <string_view>

namespace decoder {

// Creates folder/name and every missing folder before it, the output folder
// included. Below the output folder, a component that exists as a link or as
// anything but a folder ends the chain there; other failures (no right) are
// ignored too.
void create_directory_chain(std::u16string_view folder, std::u16string_view name);

// Creates folder/name as a new file for writing and returns its file
// descriptor, or -1: when the name leads outside the folder or is too long,
// a folder on the way is missing or a link, or a folder stands in its place.
// Anything else in its place (a file, a hard link to a file elsewhere, a
// symbolic link, a FIFO) is removed first, never written through. Folders on
// the way are not created.
int create_item_file(std::u16string_view folder, std::u16string_view name);

}  // namespace decoder
