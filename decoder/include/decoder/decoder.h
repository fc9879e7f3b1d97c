/* libdecoder: extracts every item of a 7z archive that lies in a byte range of
 * an open file into a folder.
 *
 * The caller owns one ExtractionContext per archive and passes it to the four
 * functions in turn: InitExtraction, GetTotalFilesSize (any number of times),
 * ExtractAllFiles, EndExtraction. EndExtraction is due whenever
 * InitExtraction set `state`, including after results 1 and 2.
 *
 * Results of InitExtraction: 0 opened; 1 no archive signature within the first
 * 1048576 bytes of the range; 2 the archive's headers are unreadable;
 * DECODER_ABORT (0x80004004) when the state cannot be allocated.
 * Results of ExtractAllFiles: 0 done; 3 failed (unsupported method,
 * encryption, damaged data, CRC mismatch, a file that cannot be written, no
 * state); 5 stopped by the progress object or the low-disk handler.
 *
 * Caller objects. `progress` and `space_handler` each point to an object whose
 * first member points to a table of function pointers; entries are numbered
 * from 1 and called with the object pointer as the first argument (the
 * platform's member-call convention, so a C++ class with virtual functions in
 * that order works as is).
 *   progress entry 8:  void SetTotal(self, uint64_t total)
 *            entry 9:  bool SetCompleted(self, uint64_t count); true stops
 *            entry 10: bool IsCancelled(self); true stops
 *            entries 1 to 7 belong to the caller and are never called.
 *   space_handler entry 1: int32_t OnLowDiskSpace(self, const char16_t* folder,
 *                                                 uint64_t needed); 0 stops
 * Either pointer may be null. Both may be called from a decoder thread.
 */
#ifndef DECODER_DECODER_H
#define DECODER_DECODER_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#define DECODER_API __attribute__((visibility("default")))
#define DECODER_ABORT ((int32_t)0x80004004u)

#ifdef __cplusplus
extern "C" {
#endif

/* Field order as on every platform, with natural alignment. On a 64-bit build:
 *   0x000 archive_file   4   0x004 reserved      4
 *   0x008 start_offset   8   0x010 archive_size  8
 *   0x018 output_dir   520   0x220 state         8
 *   0x228 progress       8   0x230 space_handler 8     size 0x238 (568)
 * On a 32-bit build the three pointers sit at 0x220, 0x224, 0x228; size 556. */
typedef struct ExtractionContext {
  /* File descriptor of the file holding the archive, opened for reading. The
   * library reads through it and moves its offset; it never closes it. */
  int32_t archive_file;
  int32_t reserved;
  /* Byte position of the range in the file, and its length. */
  uint64_t start_offset;
  uint64_t archive_size;
  /* Folder to extract into: UTF-16, zero-terminated, not empty. Folders are
   * created for the archive's directory items (with their missing parents);
   * the folder of an item without a directory item must already exist. */
  char16_t output_dir[260];
  /* The library's state: null before InitExtraction, set by it, cleared by
   * EndExtraction. The caller does not touch it otherwise. */
  void* state;
  /* Caller objects as described above, or null. */
  void* progress;
  void* space_handler;
} ExtractionContext;

#ifdef __cplusplus
#define DECODER_STATIC_ASSERT static_assert
#else
#define DECODER_STATIC_ASSERT _Static_assert
#endif
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
#define DECODER_CHECK_LAYOUT(field, offset) \
  DECODER_STATIC_ASSERT(offsetof(ExtractionContext, field) == (offset), "ExtractionContext layout")
DECODER_CHECK_LAYOUT(archive_file, 0x000);
DECODER_CHECK_LAYOUT(reserved, 0x004);
DECODER_CHECK_LAYOUT(start_offset, 0x008);
DECODER_CHECK_LAYOUT(archive_size, 0x010);
DECODER_CHECK_LAYOUT(output_dir, 0x018);
DECODER_CHECK_LAYOUT(state, 0x220);
DECODER_CHECK_LAYOUT(progress, 0x228);
DECODER_CHECK_LAYOUT(space_handler, 0x230);
DECODER_STATIC_ASSERT(sizeof(ExtractionContext) == 0x238, "ExtractionContext size");
#undef DECODER_CHECK_LAYOUT
#else
DECODER_STATIC_ASSERT(offsetof(ExtractionContext, state) == 0x220, "ExtractionContext layout");
DECODER_STATIC_ASSERT(sizeof(ExtractionContext) == 556, "ExtractionContext size");
#endif
#undef DECODER_STATIC_ASSERT

DECODER_API int32_t InitExtraction(ExtractionContext* ctx);
DECODER_API uint64_t GetTotalFilesSize(ExtractionContext* ctx);
DECODER_API int32_t ExtractAllFiles(ExtractionContext* ctx);
DECODER_API int32_t EndExtraction(ExtractionContext* ctx);

#ifdef __cplusplus
}
#endif

#endif /* DECODER_DECODER_H */
