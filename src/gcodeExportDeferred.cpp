/*
 * Separates writing G-code from estimating its time: while deferral is on, text collects in a
 * string stream and estimator calls in a batch, and each batch goes to a DeferredTimeEstimate that
 * calls back to replay it. The replay runs the calls, writes the text to the real stream and, for
 * a batch that ends a layer, adds the layer's estimate. Deferral lasts from startDeferredEstimate
 * to finishDeferredEstimate; outside that span, estimate applies its call at once.
 */
#include "gcodeExport.h"

#include "utils/assertion.h"

namespace lamira
{

/// Layers written and not yet estimated, at most; each holds its text and its estimator calls.
static constexpr size_t MAX_DEFERRED_BATCHES = 4;

void GCodeExport::startDeferredEstimate()
{
    LAMIRA_ASSERT(!deferred && "the estimate is deferred already");
    deferred_output = output_stream;
    deferred_text.str("");
    deferred_text.clear();
    // Takes over precision and format flags, so numbers print the same in the deferred text.
    deferred_text.copyfmt(*deferred_output);
    deferred_batch = DeferredBatch();
    output_stream = &deferred_text;
    deferred = std::make_unique<DeferredTimeEstimate>([this](DeferredBatch& batch) { applyDeferredBatch(batch); },
                                                      MAX_DEFERRED_BATCHES);
}

void GCodeExport::finishDeferredEstimate()
{
    LAMIRA_ASSERT(deferred && "the estimate is not deferred");
    handInDeferredBatch(false);
    // The callback writes through deferred_output, so finish has to come before that pointer is
    // cleared.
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
    const size_t call_count = deferred_batch.calls.size();
    deferred->handIn(std::move(deferred_batch));
    deferred_batch = DeferredBatch();
    // The next layer makes about as many calls.
    deferred_batch.calls.reserve(call_count);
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
