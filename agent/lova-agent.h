// D-Bus glue for the interface "org.deskvale.Loctavo2.Agent": the GObject
// interface LovaAgent, its server-side skeleton and its client-side proxy.
#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

#define LOVA_AGENT_INTERFACE_NAME "org.deskvale.Loctavo2.Agent"

#define LOVA_TYPE_AGENT (lova_agent_get_type())
G_DECLARE_INTERFACE(LovaAgent, lova_agent, LOVA, AGENT, GObject)

struct _LovaAgentInterface
{
  GTypeInterface parent_iface;

  /* Class closure of "handle-authorize-app": returns TRUE when it has taken
   * the invocation (and so must answer it exactly once). */
  gboolean (*handle_authorize_app)(LovaAgent *object,
                                   GDBusMethodInvocation *invocation,
                                   const gchar *desktop_id,
                                   guint req_accuracy_level);

  guint (*get_max_accuracy_level)(LovaAgent *object);
};

GDBusInterfaceInfo *lova_agent_interface_info(void);

guint lova_agent_get_max_accuracy_level(LovaAgent *object);
void lova_agent_set_max_accuracy_level(LovaAgent *object, guint value);

/* Answers @invocation with "(bu)"; takes over the invocation's reference. */
void lova_agent_complete_authorize_app(LovaAgent *object,
                                       GDBusMethodInvocation *invocation,
                                       gboolean authorized,
                                       guint allowed_accuracy_level);

#define LOVA_TYPE_AGENT_SKELETON (lova_agent_skeleton_get_type())
G_DECLARE_DERIVABLE_TYPE(LovaAgentSkeleton, lova_agent_skeleton, LOVA,
                         AGENT_SKELETON, GDBusInterfaceSkeleton)

struct _LovaAgentSkeletonClass
{
  GDBusInterfaceSkeletonClass parent_class;
};

LovaAgent *lova_agent_skeleton_new(void);

#define LOVA_TYPE_AGENT_PROXY (lova_agent_proxy_get_type())
G_DECLARE_FINAL_TYPE(LovaAgentProxy, lova_agent_proxy, LOVA, AGENT_PROXY,
                     GDBusProxy)

void lova_agent_proxy_new(GDBusConnection *connection,
                          GDBusProxyFlags flags,
                          const gchar *name,
                          const gchar *object_path,
                          GCancellable *cancellable,
                          GAsyncReadyCallback callback,
                          gpointer user_data);
LovaAgent *lova_agent_proxy_new_finish(GAsyncResult *res, GError **error);

G_END_DECLS
