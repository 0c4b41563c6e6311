// Objects with a name.
#ifndef MIXINS_H
#define MIXINS_H

class CNamed {
public:
    CNamed() : m_szName(nullptr) {}
    virtual ~CNamed();
    CNamed(const CNamed&) = delete;
    CNamed& operator=(const CNamed&) = delete;
    void SetName(const char* name);     // copied; the old one is freed
    const char* GetName() const { return m_szName; }

private:
    char* m_szName;
};

#endif
