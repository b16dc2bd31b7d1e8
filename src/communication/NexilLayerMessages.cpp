// The layer-message store of the socket front end.
#include <algorithm>

#include "communication/NexilCommunicationPrivate.h"

namespace lamira
{

// Finds or creates the message for a layer. The mutex is not recursive, so callers take it once
// and this function must not lock it again.
std::shared_ptr<proto::LayerOptimized> NexilCommunication::Private::layerMessageLocked(LayerIndex layer_nr)
{
    // If the first group made 52 messages for layers -2 to 49, layer -2 of the second group gets
    // id 50, right after the first group's last one.
    const int32_t id = layer_nr + static_cast<int32_t>(layer_id_offset);
    const auto found = layer_messages.find(id);
    if (found != layer_messages.end())
    {
        return found->second;
    }
    auto message = std::make_shared<proto::LayerOptimized>();
    message->set_id(id);
    // Counts created messages only, because finishMeshGroup derives the next offset from it.
    layer_message_count++;
    layer_messages.emplace(id, message);
    return message;
}

std::shared_ptr<proto::LayerOptimized> NexilCommunication::Private::getOptimizedLayerById(LayerIndex layer_nr)
{
    std::lock_guard<std::mutex> guard(layer_messages_mutex);
    return layerMessageLocked(layer_nr);
}

void NexilCommunication::Private::setLayerHeight(LayerIndex layer_nr, coord_t z, coord_t thickness)
{
    std::lock_guard<std::mutex> guard(layer_messages_mutex);
    // Heights and paths may arrive in either order; whichever comes first creates the message.
    const std::shared_ptr<proto::LayerOptimized> message = layerMessageLocked(layer_nr);
    message->set_height(static_cast<float>(z));
    message->set_thickness(static_cast<float>(thickness));
}

void NexilCommunication::Private::addPathSegment(LayerIndex layer_nr, proto::PathSegment&& segment)
{
    std::lock_guard<std::mutex> guard(layer_messages_mutex);
    *layerMessageLocked(layer_nr)->add_path_segment() = std::move(segment);
}

bool NexilCommunication::Private::finishMeshGroup(std::vector<std::shared_ptr<proto::LayerOptimized>>& messages)
{
    std::lock_guard<std::mutex> guard(layer_messages_mutex);
    finished_group_count++;
    // The count covers all groups so far, so the offset replaces the old one and is not added to
    // it.
    layer_id_offset = static_cast<uint32_t>(layer_message_count);
    if (finished_group_count < mesh_group_count)
    {
        return false;
    }
    messages.clear();
    for (const auto& [id, message] : layer_messages)
    {
        messages.push_back(message);
    }
    // The hash map yields its entries in no particular order.
    std::sort(messages.begin(), messages.end(),
              [](const std::shared_ptr<proto::LayerOptimized>& a, const std::shared_ptr<proto::LayerOptimized>& b)
              { return a->id() < b->id(); });
    // Back to the starting values, so a following job numbers its layers from the beginning.
    finished_group_count = 0;
    layer_message_count = 0;
    layer_id_offset = 0;
    // The messages live on through the shared pointers in the caller's list, which can be sent
    // after the lock is released.
    layer_messages.clear();
    return true;
}

} // namespace lamira
