#pragma once

#include <QByteArray>
#include <cstdint>

class ByteView;

// Layout of a built-in function record in the system image.
namespace FunctionRecordFormat {

// A function-table entry of this value means the function has no record.
constexpr uint32_t noRecord = 255;

constexpr int availabilityOffset = 0;
constexpr int attributeAOffset = 1;
constexpr int nameOffset = 2;
constexpr int nameFieldLength = 20;
constexpr char nameEnd = '.';
constexpr int overloadOffset = 22;
constexpr int resultTypeOffset = 23;
// 0 marks a plain string function, whose result may be written straight into an assignment's target.
constexpr int stringFlagOffset = 24;
constexpr int attributeBOffset = 25;
constexpr int parameterCountOffset = 26;
// Format numbers 2 and above: k parameter codes after the count; 0 and 1: always 8 codes at 26.
constexpr int parametersOffset = 27;
constexpr int oldParametersOffset = 26;
constexpr int oldParameterCount = 8;
constexpr int maximumParameters = 16;
constexpr uint8_t noParameter = 255;
constexpr uint8_t stringResultType = 4;

// The name from the record's third byte: at most 20 characters, ending before the first ".".
// False when the characters it would read lie outside the view.
bool readName(const ByteView &view, uint64_t record, QByteArray &name);

} // namespace FunctionRecordFormat
