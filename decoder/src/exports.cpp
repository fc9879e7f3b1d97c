// The library's four exported functions. Nothing else is visible outside, and
// no exception crosses this edge.

#include <new>

#include "decoder/decoder.h"
#include "sevenzip/archive_reader.h"
#include "sevenzip/error.h"
#include "src/extract_driver.h"
#include "src/extraction_state.h"

namespace {

using decoder::ExtractionState;

// InitExtraction returns these to the caller, next to DECODER_ABORT.
constexpr int32_t kOpened = 0;
constexpr int32_t kNoArchive = 1;
constexpr int32_t kBadDatabase = 2;

ExtractionState* state_of(ExtractionContext* ctx) {
  return ctx ? static_cast<ExtractionState*>(ctx->state) : nullptr;
}

// The folder up to its terminator; empty when there is none in the field.
std::u16string output_dir_of(const ExtractionContext& ctx) {
  constexpr size_t kUnits = sizeof ctx.output_dir / sizeof ctx.output_dir[0];
  // The view is limited to the array, so the search for the terminator cannot run past the field.
  std::u16string_view field(ctx.output_dir, kUnits);
  size_t end = field.find(u'\0');
  // extract_all refuses an empty folder, so an unterminated field ends in kFailed instead of a
  // cut-off path.
  if (end == std::u16string_view::npos) return {};
  return std::u16string(field.substr(0, end));
}

// Turns the outcome of opening into a return code. Only an Error of kind kNoArchive gives
// kNoArchive; other errors, running out of memory included, count as a bad database.
int32_t open_database(ExtractionState& state) {
  try {
    state.database = sevenzip::open_archive(state.input);
    return kOpened;
  } catch (const sevenzip::Error& error) {
    return error.kind() == sevenzip::ErrorKind::kNoArchive ? kNoArchive : kBadDatabase;
  } catch (const std::exception&) {
    return kBadDatabase;
  }
}

}  // namespace

extern "C" {

int32_t InitExtraction(ExtractionContext* ctx) {
  if (ctx == nullptr) return DECODER_ABORT;
  auto* state = new (std::nothrow) ExtractionState(ctx->archive_file, ctx->start_offset, ctx->archive_size);
  if (state == nullptr) return DECODER_ABORT;
  // Stored before opening, so EndExtraction can free the state even when opening fails. The old
  // pointer is overwritten, so a context needs EndExtraction before it is initialised again.
  ctx->state = state;
  return open_database(*state);
}

uint64_t GetTotalFilesSize(ExtractionContext* ctx) {
  ExtractionState* state = state_of(ctx);
  // Without a state or an opened database the answer is 0, the same as for an archive with no
  // data.
  if (state == nullptr || !state->database) return 0;
  uint64_t total = 0;
  for (const auto& item : state->database->items) {
    if (!item.is_dir) total += item.size;
  }
  return total;
}

int32_t ExtractAllFiles(ExtractionContext* ctx) {
  ExtractionState* state = state_of(ctx);
  if (state == nullptr) return static_cast<int32_t>(decoder::ExtractResult::kFailed);
  // Copying the folder name can already throw, so building the request belongs inside the try.
  try {
    decoder::ExtractRequest request;
    request.output_dir = output_dir_of(*ctx);
    request.progress = decoder::ProgressObject(ctx->progress);
    request.space_handler = decoder::LowDiskSpaceHandler(ctx->space_handler);
    return static_cast<int32_t>(decoder::extract_all(*state, request));
  } catch (const std::exception&) {
    return static_cast<int32_t>(decoder::ExtractResult::kFailed);
  }
}

int32_t EndExtraction(ExtractionContext* ctx) {
  ExtractionState* state = state_of(ctx);
  if (state == nullptr) return 0;
  delete state;
  // Clearing the pointer makes a second call a no-op and lets the other functions see that there
  // is no state.
  ctx->state = nullptr;
  return 0;
}

}  // extern "C"
