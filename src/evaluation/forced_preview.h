// The run of a document that always previews: the preview window's 印刷
// stays off, and its key F7 prints it.
#pragma once

#include "shell/preview/preview.h"

namespace evaluation {

class PrintKeyInPreview {
public:
    PrintKeyInPreview() { shell::previewValues().PrintKeyAlways = true; }
    ~PrintKeyInPreview() { shell::previewValues().PrintKeyAlways = false; }
    PrintKeyInPreview(const PrintKeyInPreview&) = delete;
    PrintKeyInPreview& operator=(const PrintKeyInPreview&) = delete;
};

}  // namespace evaluation
