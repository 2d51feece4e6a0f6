/*
 * Runs one TextFileLoader per name and treats the batch as done when every loader has loaded or
 * failed. Each loader's callback leads to fileLoadedCallback(), which recounts the flags, reports
 * progress and, at the end, collects the texts from the loaders. The loaders stay in the list
 * until the next load() or dispose().
 */
#include "savedata/TextFileManager.h"

TextFileManager::TextFileManager(std::string directory, bool convert, bool debug)
    : SystemBaseClass("TextFileManager", debug), dir(std::move(directory)), convertLineBreaks(convert),
      enableDebugLog(debug) {}

void TextFileManager::setProgressCallback(ProgressHandler handler) { progressHandler = std::move(handler); }

void TextFileManager::setCompletionCallback(CompletionHandler handler) { completionHandler = std::move(handler); }

void TextFileManager::load(const std::vector<std::string>& fileNames) {
  logDebug("startLoadingFiles() @ ファイルの読み込みを開始。");
  if (isLoading) {
    logWarning("startLoadingFiles() @ 既に読み込み処理が実行中です。");
    return;
  }
  isLoading = true;
  files.clear();
  for (const std::string& name : fileNames) {
    auto loader = std::make_unique<TextFileLoader>(
        name,
        [this](const std::string& fileName, const std::optional<std::string>& text) {
          fileLoadedCallback(fileName, text);
        },
        dir, convertLineBreaks, enableDebugLog);
    // A list of pairs keeps the order of the names, and a name given twice gets two entries and
    // two loaders.
    files.emplace_back(name, std::move(loader));
  }
  // Nothing to wait for: the batch is complete now.
  if (files.empty()) fileLoadedCallback("", std::nullopt);
}

void TextFileManager::fileLoadedCallback(const std::string& fileName, const std::optional<std::string>&) {
  const int total = static_cast<int>(files.size());
  int loaded = 0;
  for (const auto& [name, loader] : files) {
    // Failed files count too: with three files, one loaded and one failed, progress is 2 of 3.
    if (loader && (loader->isLoaded || loader->isFailed)) ++loaded;
  }
  if (total > 0) {
    logDebug("fileLoadedCallback() @ 読み込み完了。fileName: " + fileName + ", loaded: " + std::to_string(loaded) +
             "/" + std::to_string(total));
  }
  // An empty batch has 0 of 0, so it passes this test and goes straight to completion.
  if (loaded < total) {
    if (progressHandler) progressHandler(total, loaded);
    return;
  }
  // Cleared before the handlers run, otherwise a load() from the completion handler would be
  // refused.
  isLoading = false;
  if (progressHandler) progressHandler(total, total);
  if (!completionHandler) return;
  Texts texts;
  for (const auto& [name, loader] : files) texts.emplace_back(name, loader ? loader->text : std::nullopt);
  // Last: the handler may dispose this batch or start the next one.
  CompletionHandler handler = completionHandler;
  // Called through a local copy, because dispose() inside the handler empties the member while the
  // call is still running.
  handler(texts);
}

void TextFileManager::dispose() {
  for (auto& [name, loader] : files) {
    if (loader) loader->dispose();
    loader.reset();
  }
  files.clear();
  isLoading = false;
  progressHandler = nullptr;
  completionHandler = nullptr;
}
