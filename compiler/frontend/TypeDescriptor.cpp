/*
 * Creates the type descriptors that symbols and other types point to. newTypeDescriptor is the
 * base of the other makers: they fill in bounds or element types afterwards. initBasicTypes must
 * run before any string type is made, since retypeString takes the BYTE descriptor from the state
 * as its element type.
 */
#include "frontend/TypeDescriptor.h"

#include "common/MessageIds.h"
#include "frontend/FrontendMessages.h"
#include "frontend/FrontendState.h"
#include "frontend/Scopes.h"
#include "frontend/SymbolTable.h"
#include "frontend/TokenCodes.h"

#include <cstring>

TypeDescriptor *newTypeDescriptor(int32_t size, int32_t code, SymbolEntry *owner)
{
    TypeDescriptor *type = frontendMake<TypeDescriptor>();
    type->code = code;
    type->size = size;
    // The first type given to an owner stays; a later descriptor is returned but not attached.
    if (owner && !owner->type)
        owner->type = type;
    return type;
}

TypeDescriptor *makeRangeType(int32_t size, int32_t code, double upper, double lower, SymbolEntry *owner, bool create)
{
    // A negative bound is reported and then treated as 0, so the caller still gets a usable range.
    if (upper < 0) {
        reportSourceMessage(MessageId::NegativeSize, QByteArray(), 0, SeverityError);
        upper = 0;
    }
    // Code 255 or size -1 asks for the smallest fitting type: an upper bound of 100 gives BYTE,
    // 300 gives WORD and 70000 gives LONG.
    if (code == 255 || size == -1) {
        if (upper < 255) {
            size = 1;
            code = TypeByte;
        } else if (upper < 65535) {
            size = 2;
            code = TypeWord;
        } else if (upper < 2147483647.0) {
            size = 4;
            code = TypeLong;
        } else {
            size = 8;
            code = TypeReal;
        }
    }
    // Without `create` the call serves only to check the bound.
    if (!create)
        return nullptr;
    TypeDescriptor *type = newTypeDescriptor(size, code, owner);
    type->upper = upper;
    type->lower = lower;
    return type;
}

TypeDescriptor *newStringType(int32_t length, SymbolEntry *owner)
{
    TypeDescriptor *type = newTypeDescriptor(length, TypeString, owner);
    retypeString(type, length);
    return type;
}

void retypeString(TypeDescriptor *type, int32_t length)
{
    // The lookup inserts an empty slot for a new length, and the reference lets the new range be
    // stored straight into it.
    TypeDescriptor *&range = frontendState().types.stringRanges[length];
    if (!range) {
        range = newTypeDescriptor(1, TypeByte, nullptr);
        range->upper = length;
    }
    *type = TypeDescriptor{};
    // The assignment above wiped all old fields, bounds included, so nothing of the former type
    // remains; symbols pointing to the descriptor see the new length at once.
    type->code = TypeString;
    type->size = length;
    type->indexType = range;
    type->elementType = basicTypes().byteType;
}

static TypeDescriptor *declareBasicType(const char *name, int32_t code, int32_t size, double upper, double lower)
{
    // Goes into whichever scope is innermost, so that scope must exist before the basic types are
    // declared.
    SymbolEntry *entry = insertSymbol(innermostTable(), SP_TypeId, name, int(std::strlen(name)));
    TypeDescriptor *type = newTypeDescriptor(size, code, entry);
    type->upper = upper;
    type->lower = lower;
    return type;
}

void initBasicTypes()
{
    BasicTypes &types = frontendState().types;
    types.byteType = declareBasicType("BYTE", TypeByte, 1, 255, 0);
    types.wordType = declareBasicType("WORD", TypeWord, 2, 65535, 0);
    types.longType = declareBasicType("LONG", TypeLong, 4, 2147483647.0, -2147483648.0);
    types.realType = declareBasicType("REAL", TypeReal, 8, 1.67e308, 4.19e-307);
    types.stringsType = declareBasicType("STRINGS", TypeString, 256, 0, 0);
    TypeDescriptor *range = newTypeDescriptor(1, TypeWord, nullptr);
    range->upper = frontendState().defaultStringLength;
    range->lower = 0;
    types.stringsType->indexType = range;
    types.stringsType->elementType = types.byteType;
}

const BasicTypes &basicTypes()
{
    return frontendState().types;
}
