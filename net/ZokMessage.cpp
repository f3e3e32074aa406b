/*
 * Copies messages and releases their bodies; a freed message keeps its header and code.
 */
#include "net/ZokMessage.h"

void ZokCopyMessage(ZOKMSG& destination, const ZOKMSG& source) {
    destination.header = source.header;
    destination.body = source.body;
}

void ZokFreeMessage(ZOKMSG& message) {
    message.body.clear();
    message.body.shrink_to_fit();
}
