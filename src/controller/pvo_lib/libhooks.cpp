#include "libhooks.h"

#include "core/changeanswerwatch.h"
#include "core/deviceasks.h"
#include "core/unansweredchanges.h"

#include <memory>

namespace {

// Swapped as a whole so that a call in flight on another thread keeps its own copy alive.
std::shared_ptr<const SendUdpHook> g_sendUdpHook;
std::shared_ptr<const NotifyHook> g_notifyHook;

} // namespace

int sendUdp(const char *data, int length, uint32_t ip, uint16_t port)
{
    const std::shared_ptr<const SendUdpHook> hook = std::atomic_load(&g_sendUdpHook);
    if (!hook)
        return -1;
    // Before sending: the answer may arrive before the send returns. Written once in the
    // device's account.
    const QByteArray datagram = QByteArray::fromRawData(data, data && length > 0 ? length : 0);
    DeviceAsks::Answer answer;
    // A change of the user's is answered, or told as not answered.
    bool watched = false;
    if (!datagram.isEmpty()) {
        answer = DeviceAsks::noteSent(datagram, ip, port);
        watched = UnansweredChanges::noteSent(datagram, ip, answer.ops, answer.uiTag);
    }
    const int sent = (*hook)(data, length, ip, port);
    if (sent < 0 && !datagram.isEmpty()) {
        DeviceAsks::unnoteOwed(ip, answer);
        if (watched)
            UnansweredChanges::unnote(ip, answer.ops, answer.uiTag);
    } else if (watched) {
        ChangeAnswerWatch::wake();
    }
    return sent;
}

void libCallUser_notify(QJsonObject event)
{
    const std::shared_ptr<const NotifyHook> hook = std::atomic_load(&g_notifyHook);
    if (hook)
        (*hook)(std::move(event));
}

void setSendUdpHook(SendUdpHook hook)
{
    std::shared_ptr<const SendUdpHook> p;
    if (hook)
        p = std::make_shared<const SendUdpHook>(std::move(hook));
    std::atomic_store(&g_sendUdpHook, std::move(p));
}

void setNotifyHook(NotifyHook hook)
{
    std::shared_ptr<const NotifyHook> p;
    if (hook)
        p = std::make_shared<const NotifyHook>(std::move(hook));
    std::atomic_store(&g_notifyHook, std::move(p));
}
