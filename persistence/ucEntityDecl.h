#pragma once
// What a record's source file includes to declare its table of attributes and properties (see the top of
// persistence/ucEntity.h): the declaration helpers of the type information and the mapping attributes.
#include "persistence/ucAtribEntity.h"
#include "platform/rtti_decl.h"
