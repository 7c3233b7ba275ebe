/*
 * Turns the parts of DATA statements into blocks of items and keeps count of the address where the
 * next byte goes. A statement opens a block at the current address; lists and files then append
 * items to the newest block and move the address on by their byte size. Labels take the address
 * that stands when they are defined, so statements, address changes and labels must arrive in
 * source order. Items point to symbol entries instead of copying values, and a block's own size
 * stays 0 here.
 */
#include "frontend/FlashData.h"

#include "common/CompilerState.h"
#include "common/MessageIds.h"
#include "common/SourceFileNames.h"
#include "datafilters/DataFilters.h"
#include "frontend/ConstantTable.h"
#include "frontend/DeclarationActions.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/Scopes.h"
#include "frontend/TokenCodes.h"
#include "frontend/TypeDescriptor.h"
#include "sysfiles/ModuleGeneration.h"

#include <QFileInfo>
#include <cmath>
#include <cstring>

namespace {

// Indexed by the number kind itself, so the table must keep the order of the kinds 0 to 3; any
// other kind gives 0.
int elementWidth(int kind)
{
    static const int widths[] = {1, 2, 4, 8};
    return kind >= TypeByte && kind <= TypeReal ? widths[kind] : 0;
}

bool isString(const SymbolEntry *value)
{
    return value->kind == SP_STRING_Text || value->kind == SP_STRING_Code;
}

// The text length is taken from the type; a value without a type, or with a size that is not
// positive, counts as empty.
int32_t stringLength(const SymbolEntry *value)
{
    return value->type && value->type->size > 0 ? value->type->size : 0;
}

// The integer part of a constant, held to the 32-bit range.
int32_t integerOf(const SymbolEntry *value)
{
    // The fraction is dropped toward zero and the result clamped before the cast: -2.7 gives -2,
    // 3000000000 gives 2147483647, and infinity or NaN gives 0.
    const double number = std::trunc(constantValue(value));
    return std::isfinite(number) ? int32_t(int64_t(qBound(-2147483648.0, number, 2147483647.0))) : 0;
}

SymbolEntry *numberConstant(double value, bool real)
{
    // Seventeen significant digits let a double survive the way through text. The integer branch
    // is bounded first, because casting a double beyond the 64-bit range is undefined.
    QByteArray text = real ? QByteArray::number(value, 'g', 17) : QByteArray::number(qint64(qBound(-9.0e18, value, 9.0e18)));
    // A real such as 3 prints as "3" and would read as an integer, so it becomes "3.0"; the test
    // for 'n' leaves "inf" and "nan" as they are.
    if (real && !text.contains('.') && !text.contains('e') && !text.contains('n'))
        text += ".0";
    return internConstant(text.constData(), SP_Num, 0);
}

// Must run before advance() for the same element: if no block exists yet, the one opened here
// takes its start from the current address.
void appendItem(int kind, const SymbolEntry *element, int32_t offset, int32_t length)
{
    FlashDataState &state = flashDataState();
    if (state.blocks.empty())
        beginDataStatement();
    state.blocks.back().items.push_back({int16_t(kind), element, offset, length, currentMessageLine()});
}

void advance(uint32_t size)
{
    // The sum is formed unsigned, since signed overflow would be undefined.
    flashDataState().dataAddress = int32_t(uint32_t(flashDataState().dataAddress) + size);
}

SymbolEntry *fileNameConstant(const QByteArray &path)
{
    SymbolEntry *entry = newSymbolEntry(path.constData(), path.size());
    entry->kind = SP_FileName_Const;
    return entry;
}

QByteArray textOf(const SymbolEntry *value)
{
    // Built with an explicit length, so zero bytes inside the text are kept.
    return value ? QByteArray(value->name(), stringLength(value)) : QByteArray();
}

// Strings are skipped without leaving a gap, so later numbers move up: 1, "a", 2 gives {1, 2}.
std::vector<double> parameterValues(const DataConstantList *list)
{
    std::vector<double> values;
    for (const DataConstant *c = list ? list->first : nullptr; c; c = c->next) {
        if (!isString(c->value))
            values.push_back(constantValue(c->value));
    }
    return values;
}

// A filter's output replaces the written name only if the filter succeeds and its result is found.
// Otherwise the item keeps the written name, and the address moves by that file's size.
void addFileElement(const QByteArray &written, const FilterRequest *request, int32_t offset, int32_t length)
{
    const int line = currentMessageLine();
    QByteArray name = written;
    if (request) {
        QByteArray converted = written;
        if (runDataFilter(*request, converted, line)) {
            if (findDataFile(converted))
                name = converted;
            else
                reportMessageId(MessageId::FlashDataFileCannotBeOpened, converted, line);
        }
    }
    appendItem(DataKindFile, fileNameConstant(name), qMax(offset, 0), qMax(length, 0));
    advance(dataFileSize(name, line));
}

} // namespace

FlashDataState &flashDataState()
{
    return frontendState().flashData;
}

DataConstantList *newDataConstantList(SymbolEntry *value)
{
    auto *list = frontendMake<DataConstantList>();
    return appendDataConstant(list, value);
}

DataConstantList *appendDataConstant(DataConstantList *list, SymbolEntry *value)
{
    // A null value leaves the list unchanged, so a list started with null is empty but still
    // usable.
    if (!list || !value)
        return list;
    auto *node = frontendMake<DataConstant>();
    node->value = value;
    if (list->last)
        list->last->next = node;
    else
        list->first = node;
    list->last = node;
    return list;
}

SymbolEntry *dataNumber(SymbolEntry *value, bool negated)
{
    if (!value)
        return nullptr;
    // A data label keeps its entry, so that one defined further down still gives its address.
    if (value->kind == SP_Num && !negated)
        return value;
    if (value->kind == SP_DataLabel && !negated)
        return value;
    // A negated value becomes a new constant and keeps its being real: 5 turns into "-5", 2.5 into
    // "-2.5". A negated label is read at this moment, so the result doesn't follow a later
    // definition.
    const bool real = value->type && value->type->code == TypeReal;
    const double number = constantValue(value);
    return numberConstant(negated ? -number : number, real);
}

DataFilterSpec *newDataFilterSpec(SymbolEntry *name, SymbolEntry *id, DataConstantList *parameters)
{
    auto *spec = frontendMake<DataFilterSpec>();
    spec->name = name;
    spec->id = id;
    spec->parameters = parameters;
    return spec;
}

void beginDataStatement()
{
    // The address is copied into the block, so later changes to it don't move a block already
    // opened.
    flashDataState().blocks.push_back({uint32_t(flashDataState().dataAddress), 0, {}});
}

// Picks a kind and size per element, then advances once by the total. WORD with 1, 2, 3 adds 6
// bytes; "ABC" takes 3 bytes under BYTE, but 3 plus the length field under STRING or without a
// modifier.
void addDataList(SymbolEntry *typeName, bool stringModifier, DataConstantList *list)
{
    int modifier = DataKindOwnType;
    if (stringModifier)
        modifier = DataKindString;
    else if (typeName)
        modifier = typeName->type ? typeName->type->code : TypeLong;
    const int lengthWidth = ModuleGenerations::stringLengthWidth(compilerState().options.generation);
    uint32_t total = 0;
    for (const DataConstant *c = list ? list->first : nullptr; c; c = c->next) {
        const SymbolEntry *value = c->value;
        int kind;
        uint32_t size;
        if (isString(value)) {
            if (modifier == DataKindOwnType || modifier == DataKindString) {
                kind = DataKindString;
                size = uint32_t(stringLength(value) + lengthWidth);
            } else if (modifier == TypeByte) {
                kind = TypeByte;
                size = uint32_t(stringLength(value));
            } else {
                reportSourceMessage(MessageId::NumericModifierWithString, QByteArray(), 0, SeverityError);
                // Leaving the loop keeps the elements accepted so far, and their bytes still count
                // in the total.
                break;
            }
        } else if (modifier == DataKindString) {
            reportSourceMessage(MessageId::StringModifierWithNumber, QByteArray(), 0, SeverityError);
            break;
        } else {
            // Without a modifier a number takes its own type, or LONG if it has none; a data label
            // is typed long and so takes 4 bytes.
            kind = modifier == DataKindOwnType ? (value->type ? value->type->code : TypeLong) : modifier;
            size = uint32_t(elementWidth(kind));
        }
        appendItem(kind, value, 0, 0);
        total += size;
    }
    advance(total);
}

void addDataFile(SymbolEntry *fileName, SymbolEntry *offset, SymbolEntry *length)
{
    addFileElement(textOf(fileName), nullptr, offset ? integerOf(offset) : 0, length ? integerOf(length) : 0);
}

void addFilteredDataFile(SymbolEntry *fileName, DataFilterSpec *first, DataFilterSpec *second)
{
    if (!first)
        return;
    FilterRequest request;
    request.filterName = textOf(first->name);
    request.filterId = integerOf(first->id);
    request.parameters = parameterValues(first->parameters);
    // Without a second filter, its fields in the request keep their initial values.
    if (second) {
        request.secondFilterName = textOf(second->name);
        request.secondFilterId = integerOf(second->id);
        request.secondParameters = parameterValues(second->parameters);
    }
    addFileElement(textOf(fileName), &request, 0, 0);
}

void setDataAddress(SymbolEntry *address)
{
    if (address)
        flashDataState().dataAddress = integerOf(address);
}

void declareDataLabel(SymbolEntry *name)
{
    // The label is moved to the outer scope first, and the entry returned from there is the one
    // changed and registered.
    SymbolEntry *label = promoteToOuterScope(name);
    label->kind = SP_DataLabel;
    label->type = basicTypes().longType;
    // Stands until defineDataLabel() stores the address; items that point to this entry see the
    // new number then.
    label->value.number = 0;
    flashDataState().dataLabels.addNamed(QByteArray(label->name(), label->nameLength));
}

void defineDataLabel(SymbolEntry *label)
{
    if (!label)
        return;
    const QByteArray name(label->name(), label->nameLength);
    // Marking and testing are one step: a repeated definition is reported and the first address
    // stays.
    if (flashDataState().dataLabels.markDone(name)) {
        reportSourceMessage(MessageId::DataLabelDefinedTwice, name, compilerState().currentLine - 1, SeverityError);
        return;
    }
    label->value.number = flashDataState().dataAddress;
}

uint32_t dataFileSize(const QByteArray &name, int line)
{
    // The search works on a copy, so the message names the file as the caller gave it.
    QByteArray found = name;
    if (!findDataFile(found)) {
        reportMessageId(MessageId::FlashDataFileCannotBeOpened, name, line);
        return 0;
    }
    const qint64 size = QFileInfo(SourceFileNames::toFileSystemPath(found)).size();
    // Sizes beyond 32 bits are held at 0xFFFFFFFF instead of being cut to their low bits.
    return uint32_t(qBound<qint64>(0, size, 0xFFFFFFFF));
}
