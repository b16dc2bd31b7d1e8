// The location-access agent: answers the location service's AuthorizeApp
// calls by asking the user through a desktop notification.
#pragma once

#include "lova-agent.h"

G_BEGIN_DECLS

#define LOVA_TYPE_SERVICE_AGENT (lova_service_agent_get_type())
G_DECLARE_FINAL_TYPE(LovaServiceAgent, lova_service_agent, LOVA, SERVICE_AGENT,
                     LovaAgentSkeleton)

/* Exports the agent on @connection and registers it with the location
 * service whenever the service's name is owned on that bus. */
LovaServiceAgent *lova_service_agent_new(GDBusConnection *connection);

/* Takes every call (returns TRUE): it is answered at once or when the
 * user's notification closes. */
gboolean lova_service_agent_handle_authorize_app(LovaAgent *object,
                                                 GDBusMethodInvocation *invocation,
                                                 const gchar *desktop_id,
                                                 guint req_accuracy_level);

G_END_DECLS
