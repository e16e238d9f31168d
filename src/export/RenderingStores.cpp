/*
 * Turns web picture fetching off before the stores can be used.
 */
#include "export/RenderingStores.h"

namespace bw {

RenderingStores::RenderingStores()
{
    styling.pictures.setFetchesWebPictures(false);
}

} // namespace bw
