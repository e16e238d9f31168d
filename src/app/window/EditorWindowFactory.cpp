/*
 * Makes a plain DocumentWindow for each document from one shared Services value.
 */
#include "app/window/EditorWindowFactory.h"

namespace bw {

QWidget* EditorWindowFactory::makeWindow(AppDocument& document)
{
    return new DocumentWindow(document, m_services);
}

} // namespace bw
