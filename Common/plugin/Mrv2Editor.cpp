#include "Mrv2Editor.h"

// The deliverables built here carry no editor window yet.
Mrv2Editor* createEditor(Zod2Idiz*)
{
    return nullptr;
}
