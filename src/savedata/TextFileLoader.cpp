/*
 * Runs one asynchronous read and turns either outcome into a single callback. The constructor
 * connects the listeners and starts the request; completionHandler() or failureHandler() then
 * records the result and both end in finish(). The flags and the text are set before finish(),
 * because the callback's receiver may read them from the loader.
 */
#include "savedata/TextFileLoader.h"

#include <stdexcept>
#include <utility>

#include "runtime/core/Runtime.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/platform/File.h"
#include "runtime/platform/LocalFileLoader.h"
#include "framework/MyUtil.h"
#include "savedata/TextLoader.h"

TextFileLoader::TextFileLoader(std::string name, CompletionHandler completion, std::string dir, bool convert,
                               bool enableDebugLog)
    : SystemBaseClass("TextFileLoader", enableDebugLog),
      fileName(std::move(name)),
      additionalCompletionHandler(std::move(completion)),
      convertLineBreaks(convert),
      request_(std::make_unique<rt::LocalFileLoader>()) {
  request_->addEventListener(rt::events::COMPLETE, [this](rt::Event&) { completionHandler(); }, 0, this);
  request_->addEventListener(rt::events::IO_ERROR, [this](rt::Event&) { failureHandler(); }, 0, this);
  try {
    request_->loadText(rt::File::install(dir + fileName));
  } catch (const std::exception& e) {
    // A name that would leave the install directory fails like a missing file, and reports as
    // late as any load does.
    logWarning(std::string("TextFileLoader() @ ") + e.what());
    // Deferred so that the callback cannot run inside the constructor: TextFileManager adds the
    // loader to its list only after construction, and its count would miss this one.
    rt::setTimeout(0, [this] { failureHandler(); }, this);
  }
}

TextFileLoader::~TextFileLoader() = default;

void TextFileLoader::completionHandler() {
  logDebug("completeListener()");
  std::string arrived = request_->text();
  // Breaks are unified before the ends are trimmed, so "a\r\nb\r\n" becomes "a\rb".
  if (convertLineBreaks) arrived = trimLineBreaks(normalizeLineBreaks(arrived));
  text = std::move(arrived);
  isLoaded = true;
  finish();
}

void TextFileLoader::failureHandler() {
  logWarning("completeListener() @ 読み込みに失敗しました。fileName: " + fileName);
  isFailed = true;
  finish();
}

void TextFileLoader::finish() {
  request_.reset();
  // The callback may end this loader's life (a batch disposed from its completion), so nothing
  // of this object is touched after it.
  CompletionHandler callback = std::move(additionalCompletionHandler);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly.
  additionalCompletionHandler = nullptr;
  // The arguments are temporary copies, which stay valid through the call even if the callback
  // destroys this loader and its members.
  if (callback) callback(std::string(fileName), std::optional<std::string>(text));
}

void TextFileLoader::dispose() {
  fileName.clear();
  text.reset();
  request_.reset();
  additionalCompletionHandler = nullptr;
}

std::string TextFileLoader::normalizeLineBreaks(std::string_view t) { return TextLoader::normalizeLineBreaks(t); }

std::string TextFileLoader::trimLineBreaks(std::string_view t) { return MyUtil::trim(t); }
