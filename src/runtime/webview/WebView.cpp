/*
 * Makes a web view with the installed factory, or a DesktopWebView on the current stage while that
 * factory is empty, as it is at first.
 */
#include "runtime/webview/WebView.h"

#include "runtime/display/Stage.h"
#include "runtime/webview/DesktopWebView.h"

namespace rt {

namespace {

WebView::Factory& factory() {
  static WebView::Factory f;
  return f;
}

}  // namespace

std::unique_ptr<WebView> WebView::create(const Rectangle& viewPort) {
  if (factory()) return factory()(viewPort);
  return std::make_unique<DesktopWebView>(Stage::get(), viewPort);
}

void WebView::setFactory(Factory f) { factory() = std::move(f); }

}  // namespace rt
