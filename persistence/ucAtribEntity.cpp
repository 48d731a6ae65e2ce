#include "persistence/ucAtribEntity.h"

#include "platform/text.h"

TAtributoNome::TAtributoNome(const std::string& aName) : FName(text::LowerCase(aName)) {}
