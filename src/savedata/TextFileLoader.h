// The load of one text file of a batch (TextFileManager): reads dir + fileName from the install
// directory as UTF-8, optionally cleans up its line breaks, and reports once, with the text or,
// when the file cannot be read, with none.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/SystemBaseClass.h"
#include "framework/quillkit/IFDisposable.h"

namespace rt {
class LocalFileLoader;
}

class TextFileLoader : public SystemBaseClass, public IFDisposable {
 public:
  // (file name, text); the text is none when the file could not be read.
  using CompletionHandler = std::function<void(const std::string& fileName, const std::optional<std::string>& text)>;

  explicit TextFileLoader(std::string fileName, CompletionHandler completion = nullptr, std::string dir = "textfile/",
                          bool convertLineBreaks = false, bool enableDebugLog = false);
  ~TextFileLoader() override;

  // Drops the name, the text, the request and the callback; nothing is reported afterwards.
  void dispose() override;

  std::string fileName;
  // None until the text has arrived.
  std::optional<std::string> text;
  bool isLoaded = false;
  // Set when the file could not be read; the loader then reports with no text.
  bool isFailed = false;
  CompletionHandler additionalCompletionHandler;
  bool convertLineBreaks = false;

 private:
  void completionHandler();
  void failureHandler();
  void finish();
  static std::string normalizeLineBreaks(std::string_view text);
  static std::string trimLineBreaks(std::string_view text);

  // The runtime's request, held while loading.
  std::unique_ptr<rt::LocalFileLoader> request_;
};
