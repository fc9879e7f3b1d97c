/*
 * Extracts a whole opened archive into one directory. Directories and items without data are
 * created first; after that the data folders are decoded one by one into a single ItemOutStream,
 * which splits the bytes into items and whose position steers the loop. ExtractionState supplies
 * the input and the database, and the request supplies the destination and the caller's callbacks.
 */
#include "src/extract_driver.h"

#include <unistd.h>

#include "sevenzip/folder_decoder.h"
#include "src/item_out_stream.h"
#include "src/output_tree.h"
#include "src/progress_adapter.h"
#include "src/thread_count.h"

namespace decoder {
namespace {

using sevenzip::Database;
using sevenzip::kNoFolder;

// A separate pass over all items, so directories are made before any file, wherever they stand in
// the list.
void create_directories(const Database& db, const std::u16string& folder) {
  for (const auto& item : db.items) {
    if (item.is_dir) create_directory_chain(folder, item.name);
  }
}

// An empty file that cannot be created is skipped without error.
void create_empty_file(const std::u16string& folder, const sevenzip::Item& item) {
  const int fd = create_item_file(folder, item.name);
  if (fd >= 0) close(fd);
}

struct DataItems {
  uint64_t total = 0;
  // SIZE_MAX means that no item with data was found.
  size_t first = SIZE_MAX;
};

// Creates the items without data and sums the sizes of the others.
DataItems create_empty_files(const Database& db, const std::u16string& folder) {
  DataItems found;
  for (size_t i = 0; i < db.items.size(); ++i) {
    const auto& item = db.items[i];
    if (item.is_dir) continue;
    if (item.folder == kNoFolder) {
      create_empty_file(folder, item);
      continue;
    }
    found.total += item.size;
    if (found.first == SIZE_MAX) found.first = i;
  }
  return found;
}

sevenzip::Result decode_one_folder(ExtractionState& state, uint32_t folder_index, ItemOutStream& out,
                                   ProgressAdapter& adapter, uint32_t threads) {
  const Database& db = *state.database;
  const auto& folder = db.streams.folders[folder_index];
  // The index comes from the archive's header, so it is checked before it is used.
  if (folder.first_pack_stream >= db.pack_positions.size()) return sevenzip::kFail;
  sevenzip::FolderInput packed{db.pack_positions[folder.first_pack_stream],
                               db.streams.pack_sizes[folder.first_pack_stream]};
  // The sink must know which item the folder's first byte belongs to before decoding starts.
  out.start_folder(folder.first_item);
  return sevenzip::decode_folder(state.input, packed, folder, out, &adapter, threads);
}

}  // namespace

ExtractResult extract_all(ExtractionState& state, const ExtractRequest& request) {
  if (!state.database || request.output_dir.empty()) return ExtractResult::kFailed;
  const Database& db = *state.database;
  create_directories(db, request.output_dir);
  DataItems data = create_empty_files(db, request.output_dir);
  // With nothing to decode, the progress object is not called at all.
  if (data.first == SIZE_MAX) return ExtractResult::kDone;

  ProgressAdapter adapter(request.progress);
  if (request.progress) request.progress.SetTotal(data.total);
  uint32_t threads = thread_count_from_environment();
  ItemOutStream out(request.output_dir, db, request.progress, request.space_handler, request.free_space);

  size_t item = data.first;
  while (item < db.items.size()) {
    // Used as an index into the folders, so the loop relies on current_item() giving an item with
    // data or the end of the list.
    uint32_t folder = db.items[item].folder;
    sevenzip::Result result = decode_one_folder(state, folder, out, adapter, threads);
    // A kAbort from the sink or the progress adapter comes through decode_folder unchanged and
    // counts as a stop; other results are failures.
    if (result != sevenzip::kOk)
      return result == sevenzip::kAbort ? ExtractResult::kStopped : ExtractResult::kFailed;
    // If a folder holds items 2 to 4, the sink should now be past item 4; still being on it means
    // that data is missing.
    item = out.current_item();
    // The folder ended before its items were complete.
    if (item < db.items.size() && db.items[item].folder == folder) return ExtractResult::kFailed;
  }
  // The return value is ignored because everything is already extracted and there is nothing left
  // to stop.
  if (request.progress) request.progress.SetCompleted(data.total);
  return ExtractResult::kDone;
}

}  // namespace decoder
