#pragma once
// What a record's source file includes to declare its table of attributes and properties (see the top of
// persistence/ucEntity.h): the declaration helpers of the type information and the mapping attributes.
// Tests: tests/persistence/ucEntity_test.cpp and rtti_test.cpp, on the classes of fixture_classes.h.
#include "persistence/ucAtribEntity.h"
#include "platform/rtti_decl.h"
