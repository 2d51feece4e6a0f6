// The labels of the ad simulator's views: one line, centred in a box, in the simulator's font.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace rt {
class TextField;
}

namespace MaxStubText {

// A label centred in a box `width` wide whose left edge is at x; its height fits one line.
std::shared_ptr<rt::TextField> label(std::string_view text, double size, std::uint32_t color, double x,
                                     double width);

}  // namespace MaxStubText
