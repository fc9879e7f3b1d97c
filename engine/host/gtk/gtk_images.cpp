/*
 * Decodes a program image from the bytes its url resolves to, in one write to a pixbuf loader.
 */
#include "host/gtk/gtk_images.h"

namespace engine::host {

GdkPixbuf* load_image(const dom::Resources& resources, const std::string& url) {
  const std::string* bytes = resources.resolve(url);
  if (!bytes) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  GdkPixbuf* pixbuf = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
    // The loader owns the pixbuf it hands out; without this extra reference the pixbuf would go
    // with the loader below.
    if (pixbuf) g_object_ref(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return pixbuf;
}

}  // namespace engine::host
