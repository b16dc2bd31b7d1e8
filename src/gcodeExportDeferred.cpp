#include "gcodeExport.h"

#include "utils/assertion.h"

namespace lamira
{

void GCodeExport::startDeferredEstimate()
{
    LAMIRA_ASSERT(!deferred && "the estimate is deferred already");
    deferred_output = output_stream;
    deferred_text.str("");
    deferred_text.clear();
    deferred_text.copyfmt(*deferred_output);
    deferred_batch = DeferredBatch();
    output_stream = &deferred_text;
    deferred = std::make_unique<DeferredTimeEstimate>([this](DeferredBatch& batch) { applyDeferredBatch(batch); });
}

void GCodeExport::finishDeferredEstimate()
{
    LAMIRA_ASSERT(deferred && "the estimate is not deferred");
    handInDeferredBatch(false);
    deferred->finish();
    deferred.reset();
    output_stream = deferred_output;
    deferred_output = nullptr;
    deferred_text.str("");
}

void GCodeExport::estimate(const EstimatorCall& call)
{
    if (deferred)
    {
        deferred_batch.calls.push_back(call);
        return;
    }
    call.applyTo(estimator);
}

void GCodeExport::handInDeferredBatch(bool ends_layer)
{
    deferred_batch.text = deferred_text.str();
    deferred_text.str("");
    deferred_batch.ends_layer = ends_layer;
    deferred->handIn(std::move(deferred_batch));
    deferred_batch = DeferredBatch();
}

void GCodeExport::applyDeferredBatch(DeferredBatch& batch)
{
    for (const EstimatorCall& call : batch.calls)
    {
        call.applyTo(estimator);
    }
    deferred_output->write(batch.text.data(), static_cast<std::streamsize>(batch.text.size()));
    if (batch.ends_layer)
    {
        addLayerEstimate(*deferred_output);
    }
}

} // namespace lamira
