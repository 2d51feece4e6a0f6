#include "savedata/TextLoader.h"

#include <stdexcept>
#include <utility>

#include "runtime/platform/ErrorEvent.h"
#include "runtime/platform/File.h"
#include "runtime/platform/LocalFileLoader.h"
#include "framework/MyUtil.h"

TextLoader::TextLoader(std::string name) : fileName(std::move(name)), request_(std::make_unique<rt::LocalFileLoader>()) {
  request_->addEventListener(
      rt::events::COMPLETE,
      [this](rt::Event&) {
        loadText = normalize(request_->text());
        loadFlg = 1;
        request_.reset();  // safe inside its own notice: the dispatcher allows it
      },
      0, this);
  // A file that cannot be read leaves the text "" for the run; the tables answer "null" for it.
  request_->addEventListener(rt::events::IO_ERROR, [this](rt::Event&) { request_.reset(); }, 0, this);
  try {
    request_->loadText(rt::File::install("textfile/" + fileName));
  } catch (const std::exception&) {
    request_.reset();  // a name that would leave the install directory loads nothing
  }
}

TextLoader::~TextLoader() = default;

std::string TextLoader::getText() const { return loadFlg == 0 ? std::string() : loadText; }

void TextLoader::clearText() { loadText.clear(); }

std::string TextLoader::normalize(std::string_view text) { return MyUtil::trim(normalizeLineBreaks(text)); }

std::string TextLoader::normalizeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out += c == '\n' ? '\r' : c;
  }
  return out;
}
