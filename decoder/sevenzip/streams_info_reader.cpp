/*
 * Parses the description of packed streams, folders and their sub-streams into a StreamsInfo.
 * read_streams_info reads an id, lets the matching part consume its record up to kEnd, then reads
 * the next id. Later parts lean on earlier ones: sub-stream sizes and CRCs are worked out from the
 * folders already read. Whichever path fills them, sub_sizes and sub_crcs stay parallel, with one
 * entry per sub-stream in folder order. Input that breaks the expected structure ends in
 * throw_bad_header.
 */
#include "sevenzip/streams_info_reader.h"

#include "sevenzip/error.h"
#include "sevenzip/property_id.h"

namespace sevenzip {
namespace {

// Limits on a folder's coder graph; real archives use a handful.
constexpr size_t kMaxCoders = 64;
constexpr uint32_t kMaxCoderStreams = 64;

// Reads the defined flags for the whole list first, then a CRC for just the entries flagged; the
// others stay nullopt and take up no CRC bytes.
std::vector<std::optional<uint32_t>> read_digests(ByteReader& reader, size_t count) {
  auto defined = reader.read_defined_bits(count);
  std::vector<std::optional<uint32_t>> digests(count);
  for (size_t i = 0; i < count; ++i) {
    if (defined[i]) digests[i] = reader.read_u32();
  }
  return digests;
}

void read_pack_info(ByteReader& reader, StreamsInfo& info) {
  info.pack_pos = reader.read_number();
  size_t count = reader.read_count(1);
  // Sizes stay 0 if no kSize record follows.
  info.pack_sizes.assign(count, 0);
  for (;;) {
    uint64_t id = reader.read_number();
    if (id == kEnd) return;
    if (id == kSize) {
      for (auto& size : info.pack_sizes) size = reader.read_number();
    } else if (id == kCrc) {
      // The digests are dropped, but they must be read to bring the reader to the next id.
      read_digests(reader, count);  // the folder and item CRCs cover the data
    } else {
      throw_bad_header("unexpected record in pack info");
    }
  }
}

Coder read_coder(ByteReader& reader) {
  Coder coder;
  // The low four bits give the length of the method id, 0x10 announces stream counts and 0x20
  // properties. A flag byte of 0x23 means a 3-byte id, no stream counts, then properties.
  uint8_t flags = reader.read_byte();
  if (flags & 0x80) throw_bad_header("alternative coder methods");
  auto id = reader.read_bytes(flags & 0x0F);
  coder.method_id.assign(id.begin(), id.end());
  if (flags & 0x10) {
    coder.num_in_streams = static_cast<uint32_t>(reader.read_index(kMaxCoderStreams));
    coder.num_out_streams = static_cast<uint32_t>(reader.read_index(kMaxCoderStreams));
  }
  if (flags & 0x20) {
    auto props = reader.read_bytes(reader.read_count(1));
    coder.properties.assign(props.begin(), props.end());
  }
  return coder;
}

// Reads how the coders are wired together. Each bind pair joins one coder's output to another's
// input, and total_out - 1 pairs leave one output over as the folder's result. The inputs left
// unbound are fed from packed streams.
void read_folder_streams(ByteReader& reader, Folder& folder, uint32_t total_in, uint32_t total_out) {
  // Keeps the subtractions below from wrapping and guarantees at least one packed stream.
  if (total_out == 0 || total_in < total_out) throw_bad_header("coder streams do not connect");
  for (uint32_t i = 0; i + 1 < total_out; ++i) {
    BindPair pair;
    pair.in_index = static_cast<uint32_t>(reader.read_index(total_in - 1));
    pair.out_index = static_cast<uint32_t>(reader.read_index(total_out - 1));
    folder.bind_pairs.push_back(pair);
  }
  uint32_t packed = total_in - (total_out - 1);
  // A single packed stream has no stored index; it is the input that no pair names. With two
  // inputs, two outputs and a pair whose in_index is 1, it is input 0. With four inputs and two
  // outputs, three indices are stored instead.
  if (packed == 1) {
    for (uint32_t in = 0; in < total_in && folder.packed_streams.empty(); ++in) {
      bool bound = false;
      for (const auto& pair : folder.bind_pairs) bound = bound || pair.in_index == in;
      if (!bound) folder.packed_streams.push_back(in);
    }
    if (folder.packed_streams.empty()) throw_bad_header("folder has no packed stream");
    return;
  }
  for (uint32_t i = 0; i < packed; ++i) {
    folder.packed_streams.push_back(static_cast<uint32_t>(reader.read_index(total_in - 1)));
  }
}

Folder read_folder(ByteReader& reader) {
  Folder folder;
  size_t num_coders = reader.read_count(1);
  if (num_coders == 0 || num_coders > kMaxCoders) throw_bad_header("bad coder count");
  uint32_t total_in = 0;
  uint32_t total_out = 0;
  for (size_t i = 0; i < num_coders; ++i) {
    folder.coders.push_back(read_coder(reader));
    total_in += folder.coders.back().num_in_streams;
    total_out += folder.coders.back().num_out_streams;
  }
  if (total_in > kMaxCoderStreams || total_out > kMaxCoderStreams) throw_bad_header("too many coder streams");
  read_folder_streams(reader, folder, total_in, total_out);
  // One slot per output stream. The values come after the last folder, so read_unpack_info fills
  // them in a second pass and relies on this length.
  folder.unpack_sizes.assign(total_out, 0);
  return folder;
}

// Order matters here: all folders come first, then all their unpack sizes, then optional CRCs
// until kEnd.
void read_unpack_info(ByteReader& reader, StreamsInfo& info) {
  if (reader.read_number() != kFolder) throw_bad_header("folders expected");
  size_t count = reader.read_count(1);
  if (reader.read_byte() != 0) throw_bad_header("folders stored outside the header");
  info.folders.reserve(count);
  for (size_t i = 0; i < count; ++i) info.folders.push_back(read_folder(reader));
  if (reader.read_number() != kCodersUnpackSize) throw_bad_header("unpack sizes expected");
  for (auto& folder : info.folders) {
    for (auto& size : folder.unpack_sizes) size = reader.read_number();
  }
  for (;;) {
    uint64_t id = reader.read_number();
    if (id == kEnd) return;
    if (id != kCrc) throw_bad_header("unexpected record in unpack info");
    auto digests = read_digests(reader, info.folders.size());
    // An undefined digest leaves the folder's crc as nullopt, which later makes its sub-streams
    // take their CRCs from the separate list.
    for (size_t i = 0; i < digests.size(); ++i) info.folders[i].crc = digests[i];
  }
}

// Sub-stream sizes of one folder: all but the last are stored, the last one is
// what remains of the folder's size.
void add_sub_sizes(ByteReader& reader, const Folder& folder, bool sizes_stored, StreamsInfo& info) {
  if (folder.num_unpack_streams == 0) return;
  if (folder.num_unpack_streams > 1 && !sizes_stored) throw_bad_header("sub-stream sizes missing");
  uint64_t sum = 0;
  // For a folder of 100 bytes with three streams, 30 and 50 are read and the last gets 100 - 80 =
  // 20. With one stream nothing is read and it gets the whole size.
  for (uint64_t i = 1; i < folder.num_unpack_streams; ++i) {
    uint64_t size = reader.read_number();
    if (__builtin_add_overflow(sum, size, &sum)) throw_bad_header("sub-stream sizes overflow");
    info.sub_sizes.push_back(size);
  }
  // Without this check the subtraction below would wrap to a huge size.
  if (sum > folder.unpack_size()) throw_bad_header("sub-streams exceed their folder");
  info.sub_sizes.push_back(folder.unpack_size() - sum);
}

void read_sub_streams_info(ByteReader& reader, StreamsInfo& info) {
  uint64_t id = reader.read_number();
  if (id == kNumUnpackStream) {
    for (auto& folder : info.folders) {
      // Every stream beyond the first needs a stored size of at least a byte.
      folder.num_unpack_streams = reader.read_number();
      if (folder.num_unpack_streams > reader.remaining() + 1) throw_bad_header("sub-stream count too large");
    }
    id = reader.read_number();
  }
  // If the sizes record is absent, id already holds the next record's id and must not be read
  // again.
  bool sizes_stored = id == kSize;
  for (const auto& folder : info.folders) add_sub_sizes(reader, folder, sizes_stored, info);
  if (sizes_stored) id = reader.read_number();

  // Folders with one stream and a known CRC lend it to that stream; the others'
  // CRCs follow in one digest list.
  size_t unknown = 0;
  for (const auto& folder : info.folders) {
    if (!(folder.num_unpack_streams == 1 && folder.crc)) unknown += folder.num_unpack_streams;
  }
  std::vector<std::optional<uint32_t>> digests;
  while (id != kEnd) {
    if (id != kCrc) throw_bad_header("unexpected record in sub-streams info");
    // Bounds the list by the header bytes left before read_digests allocates an entry per stream:
    // with 10 bytes left, more than 80 entries are refused.
    if (unknown > reader.remaining() * 8) throw_bad_header("digest count too large");
    digests = read_digests(reader, unknown);
    id = reader.read_number();
  }
  // Counts only streams without a folder CRC, matching the digest list. If a folder with one
  // stream and a CRC is followed by one with three streams, the list has three entries and all go
  // to the second folder.
  size_t next = 0;
  for (const auto& folder : info.folders) {
    if (folder.num_unpack_streams == 1 && folder.crc) {
      info.sub_crcs.push_back(folder.crc);
      continue;
    }
    for (uint64_t i = 0; i < folder.num_unpack_streams; ++i, ++next) {
      // Without a CRC record the list is empty and these streams get nullopt, which keeps sub_crcs
      // in step with sub_sizes.
      info.sub_crcs.push_back(next < digests.size() ? digests[next] : std::nullopt);
    }
  }
}

// Without a sub-streams record every folder is one stream of its whole size.
void default_sub_streams(StreamsInfo& info) {
  for (const auto& folder : info.folders) {
    info.sub_sizes.push_back(folder.unpack_size());
    info.sub_crcs.push_back(folder.crc);
  }
}

}  // namespace

StreamsInfo read_streams_info(ByteReader& reader) {
  StreamsInfo info;
  uint64_t id = reader.read_number();
  if (id == kPackInfo) {
    read_pack_info(reader, info);
    id = reader.read_number();
  }
  if (id == kUnpackInfo) {
    read_unpack_info(reader, info);
    id = reader.read_number();
  }
  if (id == kSubStreamsInfo) {
    read_sub_streams_info(reader, info);
    id = reader.read_number();
  } else {
    default_sub_streams(info);
  }
  // A part that is absent leaves its id unconsumed for the next test, so a record that is unknown
  // or out of order ends up here and is rejected.
  if (id != kEnd) throw_bad_header("unexpected record in streams info");
  return info;
}

}  // namespace sevenzip
