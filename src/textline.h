// Lines of the hand-edited text files (settings, mission list and missions, macros, high
// scores): the same line rules for all of them, whatever editor last saved the file.
#ifndef TEXTLINE_H
#define TEXTLINE_H

#include <cstddef>
#include <cstdio>

// No text file of the game comes near this; a file that never ends (a link to /dev/zero)
// is cut here instead of stalling start-up.
const size_t TEXT_FILE_MAX_BYTES = 1u << 20;

class CTextLineReader {
public:
    // szName only names the file in the log.
    CTextLineReader(FILE* pFile, const char* szName, size_t nMaxBytes = TEXT_FILE_MAX_BYTES);

    // The next line into buf (always terminated), without its line feed and the carriage
    // returns before it. A last line without a line feed counts. A line longer than the
    // buffer is cut and its rest skipped, so it never turns into several. False when
    // nothing is left, or when the file's allowance ran out (logged once; the line
    // being read then is dropped, as it may be only half there).
    bool Read(char* buf, size_t size);

    bool WasCut() const { return m_bCut; }          // the last line did not fit
    int LineNumber() const { return m_nLine; }      // of the last line read, from 1
    bool WasStopped() const { return m_bStopped; }  // the allowance ran out

private:
    FILE* m_pFile;
    const char* m_szName;
    size_t m_nMax;
    size_t m_nLeft;
    int m_nLine = 0;
    bool m_bCut = false;
    bool m_bStopped = false;
};

#endif
