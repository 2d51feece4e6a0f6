#include "services/MyOptIn.h"

#include <utility>

MyOptIn::MyOptIn(IdfaCallback idfaCompletionCallback, bool enableDebugLog, IFLogger* logger)
    : SystemBaseClass("MyOptIn", enableDebugLog, logger), _idfaCompletionCallback(std::move(idfaCompletionCallback)) {}

void MyOptIn::call(std::function<void()> completionCallback) {
  if (optInCompleted()) return;
  logInfo("call() @ オプトイン実行");
  optInCompletionCallback = std::move(completionCallback);
}
