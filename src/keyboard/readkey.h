#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "keyboard/keyevent.h"

namespace quintaro {

// Waits for one key press and decodes it; none when the console gives no byte.
std::optional<keyevent> readkey(console& con);
// The same for a window over the form: the console idles while no key waits,
// and pastes, copy requests and clicks, which such a window has no use for,
// are dropped.
std::optional<keyevent> readwindowkey(console& con);
// Decodes a first byte; for 0 it reads the extended code from the console.
std::optional<keyevent> decodekey(console& con, std::uint8_t code);
keyevent decodeextkey(std::uint8_t code) noexcept;

}  // namespace quintaro
