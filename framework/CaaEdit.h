// An edit box that refuses typed characters outside a configured set (with a beep) and reads
// and writes its text as numbers. Pasted text is not filtered.
#pragma once

#include "core/CxxTString.h"
#include "platform/controls/Controls.h"

class CaaEdit : public CEdit {
public:
    // Kinds of characters the mask lets through.
    static constexpr WORD kDigits = 0x0001;
    static constexpr WORD kLetters = 0x0002;
    static constexpr WORD kOtherPrintable = 0x0004;
    static constexpr WORD kListed = 0x8000; // the allowed characters

    CaaEdit() = default;

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
    virtual BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    // Called for a refused character: the default beep.
    virtual void OnRejectedChar();
    virtual bool GetFloat(float& value);
    virtual bool GetReal(double& value);
    virtual bool GetInt(int& value);
    virtual bool GetText(CxxTString& text);
    virtual void SetFloat(float value);
    virtual void SetReal(double value);
    virtual void SetInt(int value);
    virtual void SetText(const CxxTString& text);

    // Signed reals: digits and "+-.eE"; unsigned: digits and ".eE" (string-table texts).
    void SetSignedRealChars();
    void SetUnsignedRealChars();

    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    WORD m_mask = 0;
    CxxTString m_allowed;
};
