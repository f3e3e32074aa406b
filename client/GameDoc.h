// CGameDoc: the empty document of the client's single-document window. The
// main frame fills its client area with panes, so the document holds nothing.
#pragma once

class CGameDoc {
public:
    virtual ~CGameDoc() = default;
    // A new (empty) document: always succeeds.
    virtual bool OnNewDocument() { return true; }
};
