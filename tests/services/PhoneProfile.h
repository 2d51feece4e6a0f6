// The device texts of a phone (or the desktop) while it lives, the desktop's afterwards; the
// platform answers of Device are worked out afresh at both ends.
#pragma once

#include "framework/quillkit/Device.h"
#include "runtime/platform/DeviceInfo.h"

struct PhoneProfile {
  explicit PhoneProfile(rt::DeviceInfo::Profile p) {
    rt::DeviceInfo::setProfile(p);
    Device::forget();
  }
  ~PhoneProfile() {
    rt::DeviceInfo::reset();
    Device::forget();
  }
  PhoneProfile(const PhoneProfile&) = delete;
  PhoneProfile& operator=(const PhoneProfile&) = delete;
};
