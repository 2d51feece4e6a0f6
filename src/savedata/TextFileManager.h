// Loads a list of text files of one install-directory folder at once, reports progress after
// every file and hands over all texts together, in the order of the names, when the last file
// has arrived. A file that cannot be read arrives with no text, so every batch completes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/SystemBaseClass.h"
#include "framework/quillkit/IFDisposable.h"
#include "savedata/TextFileLoader.h"

class TextFileManager : public SystemBaseClass, public IFDisposable {
 public:
  // (file name, text) per file of the batch; the text is none for a file that could not be read.
  using Texts = std::vector<std::pair<std::string, std::optional<std::string>>>;
  using ProgressHandler = std::function<void(int total, int loaded)>;
  using CompletionHandler = std::function<void(const Texts& texts)>;

  explicit TextFileManager(std::string dir = "textfile/", bool convertLineBreaks = false, bool enableDebugLog = false);

  void setProgressCallback(ProgressHandler handler);
  void setCompletionCallback(CompletionHandler handler);
  // Starts a batch; refused with a warning while one runs. An empty list completes at once.
  void load(const std::vector<std::string>& fileNames);
  // Drops the batch (a running one stops: nothing more is reported) and both callbacks.
  void dispose() override;

  bool loading() const { return isLoading; }

 private:
  void fileLoadedCallback(const std::string& fileName, const std::optional<std::string>& text);

  std::string dir;
  bool convertLineBreaks = false;
  bool enableDebugLog = false;
  ProgressHandler progressHandler;
  CompletionHandler completionHandler;
  bool isLoading = false;
  std::vector<std::pair<std::string, std::unique_ptr<TextFileLoader>>> files;
};
