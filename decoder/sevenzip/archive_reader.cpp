/*
 * Turns the bytes behind the signature header into a Database. open_archive locates and checks the
 * next header, and read_database unpacks it if it is encoded, parses its records in order and then
 * fills the derived tables. Sizes and positions from the file are checked against the input or a
 * fixed limit before they are used to read or allocate. Failures are thrown as Error, so a caller
 * gets either a complete database or none.
 */
#include "sevenzip/archive_reader.h"

#include <zlib.h>

#include "sevenzip/byte_reader.h"
#include "sevenzip/error.h"
#include "sevenzip/files_info_reader.h"
#include "sevenzip/folder_decoder.h"
#include "sevenzip/property_id.h"
#include "sevenzip/signature_header.h"
#include "sevenzip/streams_info_reader.h"

namespace sevenzip {
namespace {

uint64_t input_size(InStream& input) {
  uint64_t size = 0;
  if (input.GetSize(&size) != kOk) throw_bad_header("input size unknown");
  return size;
}

// Absolute position of every packed stream, each checked to lie in the input.
std::vector<uint64_t> pack_positions(const StreamsInfo& info, uint64_t archive_start, uint64_t limit) {
  std::vector<uint64_t> positions;
  uint64_t position = 0;
  // Stream positions count from the end of the signature header, not from the start of the input.
  if (__builtin_add_overflow(archive_start + kSignatureHeaderSize, info.pack_pos, &position)) {
    throw_bad_header("pack position overflows");
  }
  for (uint64_t size : info.pack_sizes) {
    positions.push_back(position);
    // The end of one stream is the start of the next, so this single check covers both. Sizes 100
    // and 50 from position p give p and p + 100, and p + 150 may equal the limit but not pass it.
    if (__builtin_add_overflow(position, size, &position) || position > limit) {
      throw_bad_header("packed stream beyond the input");
    }
  }
  return positions;
}

// Collects the decoded header in memory, refusing more than the limit.
class HeaderSink : public OutSink {
 public:
  Result Write(const void* data, uint32_t size, uint32_t* processed) override {
    // Limits what the decoder really delivers, independently of the unpacked size the folder
    // declares.
    if (bytes.size() + size > kMaxHeaderSize) return kFail;
    auto* begin = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), begin, begin + size);
    if (processed) *processed = size;
    return kOk;
  }
  std::vector<uint8_t> bytes;
};

// Reads the streams record that describes the packed header and unpacks its only folder into
// memory; the reader must stand just after the kEncodedHeader id.
std::vector<uint8_t> decode_encoded_header(InStream& input, uint64_t archive_start, ByteReader& reader) {
  StreamsInfo info = read_streams_info(reader);
  if (info.folders.size() != 1) throw_bad_header("encoded header needs one folder");
  const Folder& folder = info.folders[0];
  if (!is_supported_folder(folder)) throw_bad_header("encoded header uses an unsupported method");
  if (folder.unpack_size() > kMaxHeaderSize) throw_bad_header("encoded header too large");
  auto positions = pack_positions(info, archive_start, input_size(input));
  if (positions.empty()) throw_bad_header("encoded header without packed data");
  HeaderSink sink;
  FolderInput packed{positions[0], info.pack_sizes[0]};
  if (decode_folder(input, packed, folder, sink, nullptr, 1) != kOk)
    throw_bad_header("encoded header damaged");
  // bytes is a member of a local object, so without std::move the return would copy it.
  return std::move(sink.bytes);
}

// The records are optional but their order is fixed: each step handles its id if present and reads
// the next one. A record out of order falls through to the final kEnd check and is refused.
Database read_plain_header(ByteReader& reader, uint64_t archive_start) {
  Database db;
  db.archive_start = archive_start;
  uint64_t id = reader.read_number();
  if (id == kArchiveProperties) {
    for (uint64_t type = reader.read_number(); type != kEnd; type = reader.read_number()) {
      // An archive property is a type, a size and that many bytes, so it can be skipped without
      // being understood.
      reader.skip(reader.read_number());
    }
    id = reader.read_number();
  }
  if (id == kAdditionalStreamsInfo) throw_bad_header("additional streams are not supported");
  if (id == kMainStreamsInfo) {
    db.streams = read_streams_info(reader);
    id = reader.read_number();
  }
  if (id == kFilesInfo) {
    db.items = read_files_info(reader);
    id = reader.read_number();
  }
  if (id != kEnd) throw_bad_header("unexpected record in header");
  return db;
}

// Gives the n-th item with data the n-th size and CRC. For a file, a folder and a file with
// sub_sizes {10, 20}, the files get 10 and 20 and the folder keeps 0. The counts must match in
// both directions, and sub_crcs must be as long as sub_sizes.
void assign_item_sizes(Database& db) {
  size_t next = 0;
  for (auto& item : db.items) {
    if (!item.has_stream) continue;
    if (next >= db.streams.sub_sizes.size()) throw_bad_header("more items with data than streams");
    item.size = db.streams.sub_sizes[next];
    item.crc = db.streams.sub_crcs[next];
    ++next;
  }
  if (next != db.streams.sub_sizes.size()) throw_bad_header("streams without items");
}

// Folder of each item with data, first item of each folder; folders that hold
// no stream are passed over.
void map_items_to_folders(Database& db) {
  auto& folders = db.streams.folders;
  size_t folder = 0;
  // Items already given to the current folder; 0 means that the next item with data opens a new
  // one. With stream counts {2, 0, 1}, three such items go to folders 0, 0 and 2.
  uint64_t in_folder = 0;
  for (size_t i = 0; i < db.items.size(); ++i) {
    if (!db.items[i].has_stream) continue;
    if (in_folder == 0) {
      while (folder < folders.size() && folders[folder].num_unpack_streams == 0) ++folder;
      if (folder == folders.size()) throw_bad_header("item without folder");
      folders[folder].first_item = static_cast<uint32_t>(i);
    }
    db.items[i].folder = static_cast<uint32_t>(folder);
    if (++in_folder == folders[folder].num_unpack_streams) {
      ++folder;
      in_folder = 0;
    }
  }
}

void fill_derived_tables(Database& db, uint64_t limit) {
  auto& folders = db.streams.folders;
  size_t next_pack = 0;
  for (auto& folder : folders) {
    // Running sum of the packed streams before this folder: folders with 1, 4 and 1 streams start
    // at 0, 1 and 5.
    folder.first_pack_stream = next_pack;
    next_pack += folder.packed_streams.size();
  }
  // Ensures that each folder's streams have an entry in pack_positions; surplus pack sizes are
  // accepted.
  if (next_pack > db.streams.pack_sizes.size()) throw_bad_header("folders need more packed streams");
  db.pack_positions = pack_positions(db.streams, db.archive_start, limit);
  assign_item_sizes(db);
  map_items_to_folders(db);
}

std::vector<uint8_t> read_next_header(InStream& input, const SignatureHeader& sig) {
  uint64_t limit = input_size(input);
  uint64_t start = sig.archive_start + kSignatureHeaderSize;
  uint64_t end = 0;
  // The first addition moves start to the header itself and the second builds on that, so their
  // order matters.
  if (__builtin_add_overflow(start, sig.next_header_offset, &start) ||
      __builtin_add_overflow(start, sig.next_header_size, &end) || end > limit) {
    throw_bad_header("header beyond the input");
  }
  // Must come before the vector below, which is allocated at the size the file states.
  if (sig.next_header_size > kMaxHeaderSize) throw_bad_header("header too large");
  std::vector<uint8_t> bytes(static_cast<size_t>(sig.next_header_size));
  if (!read_at(input, start, bytes.data(), bytes.size())) throw_bad_header("header unreadable");
  if (crc32(0, bytes.data(), static_cast<uInt>(bytes.size())) != sig.next_header_crc) {
    throw_bad_header("header CRC mismatch");
  }
  return bytes;
}

}  // namespace

Database read_database(InStream& input, uint64_t archive_start, std::span<const uint8_t> header) {
  ByteReader reader(header);
  uint64_t id = reader.read_number();
  // Declared outside the branch because the reader only views these bytes and is used until the
  // header is parsed.
  std::vector<uint8_t> decoded;
  if (id == kEncodedHeader) {
    decoded = decode_encoded_header(input, archive_start, reader);
    reader = ByteReader(decoded);
    id = reader.read_number();
  }
  // Also refuses an encoded header inside an encoded header, as only one layer is unpacked.
  if (id != kHeader) throw_bad_header("header expected");
  Database db = read_plain_header(reader, archive_start);
  fill_derived_tables(db, input_size(input));
  return db;
}

Database open_archive(InStream& input) {
  auto sig = find_signature_header(input);
  if (!sig) throw Error(ErrorKind::kNoArchive, "no archive signature");
  if (sig->major_version != 0) throw_bad_header("unsupported format version");
  Database db;
  db.archive_start = sig->archive_start;
  // Returns before any header read; only archive_start is filled in.
  if (sig->next_header_size == 0) return db;  // an archive without items
  auto header = read_next_header(input, *sig);
  return read_database(input, sig->archive_start, header);
}

}  // namespace sevenzip
