// Objects with a name.
#include "mixins.h"

#include "vxstring.h"

CNamed::~CNamed() {
    delete[] m_szName;
}

void CNamed::SetName(const char* name) {
    // Copy first: the new name may be the old one.
    char* copy = vxStrDeepCopy(name);
    delete[] m_szName;
    m_szName = copy;
}
