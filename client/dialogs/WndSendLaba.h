// The loudspeaker composer.
#pragma once

#include "dialogs/WndChatSender.h"

class CWndSendLaba : public CWndChatSender {
public:
    // Only passes the loudspeaker row; the class declares nothing else.
    explicit CWndSendLaba(IRoomContext& room);
};
