/*
 * Turns encoded image bytes into cairo surfaces paired with display times. The bytes are tried as
 * PNG first, and whatever cairo rejects goes to a gdk-pixbuf loader, whose result is either one
 * still picture or an animation stepped through frame by frame. Pixels are copied into new
 * surfaces, so nothing returned depends on the input or on gdk-pixbuf objects. Image has no
 * destructor, so the surfaces must be destroyed by whoever receives them.
 */
#include "layout/image_decode.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstring>

namespace engine::layout {
namespace {

// An animation longer than this many frames shows only its first ones.
constexpr int kMaxFrames = 256;
// Frames that ask for no time at all (common in old GIFs) stay up this long.
constexpr int kShortestDelayMs = 20;
// Replaces a delay of zero or less; a positive one is only raised to the minimum, so 0 gives 100
// and 10 gives 20.
constexpr int kDefaultDelayMs = 100;

struct Reader {
  const std::string* bytes;
  std::size_t at = 0;
};

cairo_status_t read_bytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<Reader*>(closure);
  // All or nothing, as cairo expects. Since at never passes the size, the subtraction cannot wrap.
  if (reader->bytes->size() - reader->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes->data() + reader->at, length);
  reader->at += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* decode_png(const std::string& bytes) {
  Reader reader{&bytes};
  cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read_bytes, &reader);
  // On failure cairo returns an error surface rather than null, so the status decides.
  if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) return surface;
  cairo_surface_destroy(surface);
  return nullptr;
}

// cairo wants premultiplied native-endian ARGB; gdk-pixbuf gives RGB(A) bytes.
cairo_surface_t* surface_of(GdkPixbuf* pixbuf) {
  int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  int channels = gdk_pixbuf_get_n_channels(pixbuf), in_stride = gdk_pixbuf_get_rowstride(pixbuf);
  bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
  const guchar* in = gdk_pixbuf_read_pixels(pixbuf);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || channels < 3) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  cairo_surface_flush(surface);
  unsigned char* out = cairo_image_surface_get_data(surface);
  int out_stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Rows may be padded, so they are stepped by stride, not by width times channels.
      const guchar* p = in + y * in_stride + x * channels;
      std::uint32_t a = alpha ? p[3] : 255;
      // Scales by alpha, rounding to nearest: 200 at alpha 128 gives 25727 / 255 = 100.
      auto pre = [a](guchar c) { return (c * a + 127) / 255; };
      std::uint32_t argb = a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
      std::memcpy(out + y * out_stride + x * 4, &argb, 4);
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

GdkPixbufAnimation* load_animation(const std::string& bytes) {
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  bool ok =
      gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(), nullptr);
  // Close stands first in the condition so that it runs even after a failed write; a loader must
  // be closed before its last reference goes.
  ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
  GdkPixbufAnimation* animation = ok ? gdk_pixbuf_loader_get_animation(loader) : nullptr;
  // The loader owns the animation, so a reference is taken before the loader is released.
  if (animation) g_object_ref(animation);
  g_object_unref(loader);
  return animation;
}

// The number of images in GIF data, by walking its blocks (gdk-pixbuf does
// not tell); 0 when the data is not a GIF or ends early.
int gif_frame_count(const std::string& bytes) {
  auto byte = [&](std::size_t at) { return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u; };
  // Takes the position of a length byte and returns the one just past the terminating zero.
  auto skip_sub_blocks = [&](std::size_t at) {
    while (at < bytes.size() && byte(at) != 0) at += byte(at) + 1u;
    return at + 1;
  };
  // Size in bytes at three per colour: flags 0x87 give 3 << 8 = 768.
  auto color_table = [&](unsigned flags) { return (flags & 0x80) ? 3u << ((flags & 7) + 1) : 0u; };
  if (bytes.compare(0, 3, "GIF") != 0 || bytes.size() < 13) return 0;
  std::size_t at = 13 + color_table(byte(10));
  int frames = 0;
  while (at < bytes.size()) {
    unsigned block = byte(at);
    if (block == 0x21) {
      at = skip_sub_blocks(at + 2);
    } else if (block == 0x2C) {
      ++frames;
      // Passes the 10-byte descriptor, the local colour table and the code size byte before the
      // data.
      at = skip_sub_blocks(at + 10 + color_table(byte(at + 9)) + 1);
    } else {
      break;  // the trailer, or data we do not know
    }
  }
  return frames;
}

// Steps through one cycle on a clock of our own, frame by frame.
void add_frames(Image& image, GdkPixbufAnimation* animation, int count) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GTimeVal at{0, 0};
  GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &at);
  for (int i = 0; i < std::min(count, kMaxFrames); ++i) {
    GdkPixbuf* frame = gdk_pixbuf_animation_iter_get_pixbuf(iter);
    cairo_surface_t* surface = frame ? surface_of(frame) : nullptr;
    if (!surface) break;
    int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
    image.frames.push_back(surface);
    image.delays.push_back(delay <= 0 ? kDefaultDelayMs : std::max(delay, kShortestDelayMs));
    if (delay < 0) break;  // the last frame of an animation that does not loop
    // Milliseconds to microseconds; the clock follows the iterator's own delay, not the adjusted
    // one stored.
    g_time_val_add(&at, static_cast<glong>(delay) * 1000);
    gdk_pixbuf_animation_iter_advance(iter, &at);
  }
  g_object_unref(iter);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

}  // namespace

Image decode_image(const std::string& bytes) {
  Image image;
  if (cairo_surface_t* png = decode_png(bytes)) {
    image.frames.push_back(png);
    image.delays.push_back(0);
    return image;
  }
  GdkPixbufAnimation* animation = load_animation(bytes);
  if (!animation) return image;
  if (gdk_pixbuf_animation_is_static_image(animation)) {
    if (cairo_surface_t* surface = surface_of(gdk_pixbuf_animation_get_static_image(animation))) {
      image.frames.push_back(surface);
      image.delays.push_back(0);
    }
  } else {
    // Animations that are not GIF count as 0 and still give their first frame.
    add_frames(image, animation, std::max(1, gif_frame_count(bytes)));
  }
  g_object_unref(animation);
  return image;
}

}  // namespace engine::layout
