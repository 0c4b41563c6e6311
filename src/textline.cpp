/*
 * Splits a file into lines one character at a time, spending a byte allowance that lasts across
 * calls; once a byte beyond it turns up, that call and later ones fail.
 */
#include "textline.h"

#include "sys_error.h"

CTextLineReader::CTextLineReader(FILE* pFile, const char* szName, size_t nMaxBytes)
    : m_pFile(pFile), m_szName(szName ? szName : "(unnamed)"), m_nMax(nMaxBytes), m_nLeft(nMaxBytes) {}

bool CTextLineReader::Read(char* buf, size_t size) {
    if (!buf || size == 0) return false;
    buf[0] = '\0';
    m_bCut = false;
    if (!m_pFile || m_bStopped) return false;

    size_t n = 0;
    size_t nCRs = 0;        // carriage returns held back: they count only inside a line
    bool bAny = false;
    int c;
    for (;;) {
        if ((c = getc(m_pFile)) == EOF) break;
        // Tested after getc, so a file of exactly m_nMax bytes still ends normally: with 4
        // allowed, "abc\n" passes and a fifth byte stops it.
        if (m_nLeft == 0) {
            m_bStopped = true;
            SYS_WARNING("%s: stopped reading after %zu bytes, the rest is ignored\n", m_szName, m_nMax);
            buf[0] = '\0';
            return false;
        }
        --m_nLeft;
        bAny = true;
        if (c == '\n') break;
        if (c == '\r') {
            ++nCRs;
            continue;
        }
        // "a\rb" keeps its return; "a\r\n" never gets here and yields "a".
        for (; nCRs > 0; --nCRs) {
            if (n + 1 < size) buf[n++] = '\r';
            else m_bCut = true;
        }
        if (n + 1 < size) buf[n++] = (char)c;
        else m_bCut = true;
    }
    buf[n] = '\0';
    if (!bAny) return false;
    ++m_nLine;
    return true;
}
