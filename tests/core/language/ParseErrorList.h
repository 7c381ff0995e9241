#pragma once
// The interpreter's error list for a test: ParseError records on a PtrList, freed with the list.
#include "core/base/EngineErrors.h"
#include "core/base/PtrList.h"
#include "core/language/ParseState.h"

#include <vector>

struct ParseErrorList {
  PtrList* list = ListCreate();
  ParseErrorList() = default;
  ParseErrorList(const ParseErrorList&) = delete;
  ParseErrorList& operator=(const ParseErrorList&) = delete;
  ~ParseErrorList()
  {
    FreeParseErrorList(list);
    ListDelete(list);
  }
  std::vector<const ParseError*> Records() const
  {
    std::vector<const ParseError*> out;
    for (PtrNode* n = ListHead(list); n; n = n->next) out.push_back(static_cast<const ParseError*>(ListNodeData(n)));
    return out;
  }
};
