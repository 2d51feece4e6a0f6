// The opt-in chain (`optIn` of MainShori): tracking permission, the advertising identifier, push
// registration. The scene controller starts it with call() when the title is left. What the
// framework relies on is here: call() and optInCompleted(); the steps of the chain come with the
// platform-services work, so for now the chain starts and never completes.
#pragma once

#include <functional>
#include <string>

#include "framework/SystemBaseClass.h"

class MyOptIn : public SystemBaseClass {
 public:
  using IdfaCallback = std::function<void(const std::string& idfa)>;

  explicit MyOptIn(IdfaCallback idfaCompletionCallback, bool enableDebugLog = false, IFLogger* logger = nullptr);

  // Starts the chain unless it has completed.
  void call(std::function<void()> completionCallback = {});
  // Both the identifier step and the push step have finished.
  bool optInCompleted() const { return idfaCompletion && pushCompletion; }

 private:
  bool idfaCompletion = false;
  bool pushCompletion = false;
  IdfaCallback _idfaCompletionCallback;
  std::function<void()> optInCompletionCallback;
};
