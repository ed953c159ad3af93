#include "platform/rtl/textmetricsplugin.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/textmetrics.h"

#include <QtCore/QFile>

#include <dlfcn.h>

namespace {

using TNewMetrics = ITextMetrics* (*)();

// The plugin's entry, loaded once per process; the library stays loaded.
TNewMetrics LoadEntry(const QString& file) {
  static QString loadedFile;
  static TNewMetrics entry = nullptr;
  if (entry != nullptr && loadedFile == file) return entry;
  void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    throw Exception(QStringLiteral("cannot load the text metrics of %1: %2")
                        .arg(file, QString::fromLocal8Bit(why ? why : "")));
  }
  auto* found = reinterpret_cast<TNewMetrics>(dlsym(handle, "orv_new_text_metrics"));
  if (found == nullptr)
    throw Exception(QStringLiteral("%1 has no orv_new_text_metrics").arg(file));
  loadedFile = file;
  entry = found;
  return entry;
}

// Measures with the plugin's provider, made on the first query; the font of each query is
// handed on, since callers set Font on this object.
class TPluginTextMetrics : public ITextMetrics {
 public:
  explicit TPluginTextMetrics(QString file) : file_(std::move(file)) {}
  bool CharWidth(QChar c, int& width) override { return Inner().CharWidth(c, width); }
  bool CharWidthFloat(QChar c, int& width) override { return Inner().CharWidthFloat(c, width); }
  int TextHeight(const QString& text) override { return Inner().TextHeight(text); }

 private:
  ITextMetrics& Inner() {
    if (!inner_) {
      inner_.reset(LoadEntry(file_)());
      if (!inner_) throw Exception(QStringLiteral("%1 gave no text metrics").arg(file_));
    }
    inner_->Font = Font;
    return *inner_;
  }
  QString file_;
  std::unique_ptr<ITextMetrics> inner_;
};

}  // namespace

void RegisterTextMetricsPlugin(const QString& file) {
  RegisterTextMetrics([file] { return std::make_unique<TPluginTextMetrics>(file); });
}
