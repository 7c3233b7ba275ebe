#pragma once

// The English run-time error texts that every compiled program carries, by error code.
namespace RuntimeErrorTexts {

constexpr int slotCount = 128;

// The text of a code, or null for an empty slot (and for codes outside 0..127).
const char *text(int code);

} // namespace RuntimeErrorTexts
