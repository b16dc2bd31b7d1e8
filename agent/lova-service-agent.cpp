#include "lova-service-agent.h"

#include <cstdio>

#include <gio/gdesktopappinfo.h>
#include <glib/gi18n.h>
#include <libnotify/notify.h>

#define SERVICE_NAME "org.deskvale.Loctavo2"
#define MANAGER_PATH "/org/deskvale/Loctavo2/Manager"
#define MANAGER_INTERFACE "org.deskvale.Loctavo2.Manager"
#define AGENT_PATH "/org/deskvale/Loctavo2/Agent"
#define AGENT_ID "loctavo-demo-agent"
#define MAX_ACCURACY_LEVEL 8

enum
{
  PROP_0,
  PROP_CONNECTION,
};

struct _LovaServiceAgent
{
  LovaAgentSkeleton parent_instance;

  GDBusConnection *connection; /* the system bus */
  GDBusProxy *manager;         /* the location service's manager, NULL while it is absent */
  gchar *service_owner;        /* unique name owning SERVICE_NAME, NULL while it is absent */
  guint watch_id;
};

/* One pending AuthorizeApp call and the notification that asks the user. */
typedef struct
{
  GDBusMethodInvocation *invocation; /* answered exactly once, then NULL */
  NotifyNotification *notification;
  GDesktopAppInfo *app_info;
  gboolean authorized;
  guint32 accuracy_level;
} NotificationData;

static void lova_service_agent_agent_iface_init(LovaAgentInterface *iface);

G_DEFINE_TYPE_WITH_CODE(LovaServiceAgent, lova_service_agent, LOVA_TYPE_AGENT_SKELETON,
                        G_IMPLEMENT_INTERFACE(LOVA_TYPE_AGENT, lova_service_agent_agent_iface_init))

/* ------------------------------------------------------------------------ */
/* Registration with the location service */

static void
print_in_use_info(GDBusProxy *manager)
{
  g_autoptr(GVariant) in_use = g_dbus_proxy_get_cached_property(manager, "InUse");
  gboolean used = in_use != NULL && g_variant_is_of_type(in_use, G_VARIANT_TYPE_BOOLEAN) &&
                  g_variant_get_boolean(in_use);

  g_print("%s", used ? _("Geolocation service in use\n") : _("Geolocation service not in use\n"));
  fflush(stdout);
}

static void
on_manager_props_changed(GDBusProxy *manager,
                         GVariant *changed_properties,
                         G_GNUC_UNUSED GStrv invalidated_properties,
                         G_GNUC_UNUSED gpointer user_data)
{
  g_autoptr(GVariant) in_use = g_variant_lookup_value(changed_properties, "InUse", NULL);

  if (in_use != NULL)
    print_in_use_info(manager);
}

static void
on_add_agent_ready(GObject *source, GAsyncResult *res, G_GNUC_UNUSED gpointer user_data)
{
  /* The service's answer changes nothing here. */
  g_autoptr(GVariant) reply = g_dbus_proxy_call_finish(G_DBUS_PROXY(source), res, NULL);
}

static void
on_manager_proxy_ready(G_GNUC_UNUSED GObject *source, GAsyncResult *res, gpointer user_data)
{
  g_autoptr(LovaServiceAgent) agent = LOVA_SERVICE_AGENT(user_data);
  g_autoptr(GError) error = NULL;

  g_clear_object(&agent->manager);
  agent->manager = g_dbus_proxy_new_finish(res, &error);
  if (agent->manager == NULL)
    {
      g_critical("Failed to create proxy to %s: %s", MANAGER_PATH, error->message);
      return;
    }

  g_dbus_proxy_call(agent->manager, "AddAgent", g_variant_new("(s)", AGENT_ID),
                    G_DBUS_CALL_FLAGS_NONE, -1, NULL, on_add_agent_ready, NULL);
  print_in_use_info(agent->manager);
  g_signal_connect(agent->manager, "g-properties-changed",
                   G_CALLBACK(on_manager_props_changed), agent);
}

static void
on_name_appeared(GDBusConnection *connection,
                 const gchar *name,
                 const gchar *name_owner,
                 gpointer user_data)
{
  LovaServiceAgent *agent = LOVA_SERVICE_AGENT(user_data);

  g_free(agent->service_owner);
  agent->service_owner = g_strdup(name_owner);
  g_dbus_proxy_new(connection, G_DBUS_PROXY_FLAGS_NONE, NULL, name, MANAGER_PATH,
                   MANAGER_INTERFACE, NULL, on_manager_proxy_ready, g_object_ref(agent));
}

static void
on_name_vanished(G_GNUC_UNUSED GDBusConnection *connection,
                 G_GNUC_UNUSED const gchar *name,
                 gpointer user_data)
{
  LovaServiceAgent *agent = LOVA_SERVICE_AGENT(user_data);

  g_clear_object(&agent->manager);
  g_clear_pointer(&agent->service_owner, g_free);
}

/* ------------------------------------------------------------------------ */
/* Authorization requests */

/* Drops every callback the record's notification holds on it, so that nothing
 * the notification emits later can reach the freed record. */
static void
notification_data_free(NotificationData *data)
{
  g_signal_handlers_disconnect_by_data(data->notification, data);
  notify_notification_clear_actions(data->notification);
  g_clear_object(&data->app_info);
  g_clear_object(&data->notification);
  g_free(data);
}

static gboolean
free_notification_data_cb(gpointer user_data)
{
  notification_data_free((NotificationData *)user_data);
  return G_SOURCE_REMOVE;
}

static void
on_notify_closed(G_GNUC_UNUSED NotifyNotification *notification, gpointer user_data)
{
  NotificationData *data = (NotificationData *)user_data;
  const gchar *name = g_app_info_get_display_name(G_APP_INFO(data->app_info));

  if (data->authorized)
    g_debug("Authorized '%s'", name);
  else
    g_debug("'%s' not authorized", name);
  lova_agent_complete_authorize_app(NULL, g_steal_pointer(&data->invocation), data->authorized,
                                    data->accuracy_level);
  notification_data_free(data);
}

static void
on_notify_action(NotifyNotification *notification, char *action, gpointer user_data)
{
  NotificationData *data = (NotificationData *)user_data;
  g_autoptr(GError) error = NULL;

  if (data->invocation == NULL)
    return;

  data->authorized = g_strcmp0(action, "yes") == 0;
  if (notify_notification_close(notification, &error))
    return; /* "closed" answers the call */

  g_dbus_method_invocation_return_gerror(g_steal_pointer(&data->invocation), error);
  /* libnotify is still dispatching this action: stop the "closed" handler now
   * and free the record once the dispatch is over. */
  g_signal_handlers_disconnect_by_func(notification, (gpointer)on_notify_closed, data);
  g_idle_add(free_notification_data_cb, data);
}

static gchar *
build_notification_body(GDesktopAppInfo *app_info)
{
  const gchar *name = g_app_info_get_display_name(G_APP_INFO(app_info));
  g_autofree gchar *question = g_strdup_printf(_("Allow '%s' to access your location information?"), name);
  g_autofree gchar *reason = g_desktop_app_info_get_string(app_info, "X-Loctavo-Reason");

  if (reason == NULL)
    return g_steal_pointer(&question);
  return g_strdup_printf("%s\n\n%s", question, reason);
}

/* Only the location service itself may ask: any other peer on the system bus
 * could otherwise prompt the user and learn the answer. */
static gboolean
is_from_location_service(LovaServiceAgent *agent, GDBusMethodInvocation *invocation)
{
  return agent->service_owner != NULL &&
         g_strcmp0(g_dbus_method_invocation_get_sender(invocation), agent->service_owner) == 0;
}

gboolean
lova_service_agent_handle_authorize_app(LovaAgent *object,
                                        GDBusMethodInvocation *invocation,
                                        const gchar *desktop_id,
                                        guint req_accuracy_level)
{
  LovaServiceAgent *agent = LOVA_SERVICE_AGENT(object);

  if (!is_from_location_service(agent, invocation))
    {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_ACCESS_DENIED,
                                            "Only %s may call AuthorizeApp", SERVICE_NAME);
      return TRUE;
    }

  g_autofree gchar *file_id = g_strdup_printf("%s.desktop", desktop_id);
  g_autoptr(GDesktopAppInfo) app_info = g_desktop_app_info_new(file_id);
  if (app_info == NULL)
    {
      g_debug("Failed to find %s", file_id);
      lova_agent_complete_authorize_app(object, invocation, FALSE, req_accuracy_level);
      return TRUE;
    }

  g_autofree gchar *body = build_notification_body(app_info);
  NotificationData *data = g_new0(NotificationData, 1);
  data->invocation = invocation;
  data->notification = notify_notification_new(_("Geolocation"), body, "dialog-question");
  data->app_info = (GDesktopAppInfo *)g_steal_pointer(&app_info);
  data->authorized = FALSE;
  data->accuracy_level = req_accuracy_level;

  notify_notification_add_action(data->notification, "yes", _("Yes"), on_notify_action, data, NULL);
  notify_notification_add_action(data->notification, "NO", _("No"), on_notify_action, data, NULL);
  g_signal_connect(data->notification, "closed", G_CALLBACK(on_notify_closed), data);

  g_autoptr(GError) error = NULL;
  if (!notify_notification_show(data->notification, &error))
    {
      g_critical("Failed to show notification: %s\n", error->message);
      g_dbus_method_invocation_return_gerror(invocation, error);
      notification_data_free(data);
    }
  return TRUE;
}

/* ------------------------------------------------------------------------ */
/* The object */

static void
lova_service_agent_constructed(GObject *object)
{
  LovaServiceAgent *agent = LOVA_SERVICE_AGENT(object);

  G_OBJECT_CLASS(lova_service_agent_parent_class)->constructed(object);

  if (!g_dbus_interface_skeleton_export(G_DBUS_INTERFACE_SKELETON(agent), agent->connection,
                                        AGENT_PATH, NULL))
    return;

  lova_agent_set_max_accuracy_level(LOVA_AGENT(agent), MAX_ACCURACY_LEVEL);
  agent->watch_id = g_bus_watch_name_on_connection(agent->connection, SERVICE_NAME,
                                                   G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                   on_name_appeared, on_name_vanished,
                                                   agent, NULL);
}

static void
lova_service_agent_set_property(GObject *object, guint prop_id, const GValue *value, GParamSpec *pspec)
{
  LovaServiceAgent *agent = LOVA_SERVICE_AGENT(object);

  switch (prop_id)
    {
    case PROP_CONNECTION:
      g_set_object(&agent->connection, G_DBUS_CONNECTION(g_value_get_object(value)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
    }
}

static void
lova_service_agent_get_property(GObject *object, guint prop_id, GValue *value, GParamSpec *pspec)
{
  LovaServiceAgent *agent = LOVA_SERVICE_AGENT(object);

  switch (prop_id)
    {
    case PROP_CONNECTION:
      g_value_set_object(value, agent->connection);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
    }
}

static void
lova_service_agent_finalize(GObject *object)
{
  LovaServiceAgent *agent = LOVA_SERVICE_AGENT(object);

  if (agent->watch_id != 0)
    g_bus_unwatch_name(agent->watch_id);
  g_clear_object(&agent->manager);
  g_clear_pointer(&agent->service_owner, g_free);
  g_clear_object(&agent->connection);

  G_OBJECT_CLASS(lova_service_agent_parent_class)->finalize(object);
}

static void
lova_service_agent_agent_iface_init(LovaAgentInterface *iface)
{
  iface->handle_authorize_app = lova_service_agent_handle_authorize_app;
}

static void
lova_service_agent_init(G_GNUC_UNUSED LovaServiceAgent *agent)
{
}

static void
lova_service_agent_class_init(LovaServiceAgentClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS(klass);

  object_class->constructed = lova_service_agent_constructed;
  object_class->set_property = lova_service_agent_set_property;
  object_class->get_property = lova_service_agent_get_property;
  object_class->finalize = lova_service_agent_finalize;

  g_object_class_install_property(
      object_class, PROP_CONNECTION,
      g_param_spec_object("connection", "Connection", "DBus Connection", G_TYPE_DBUS_CONNECTION,
                          (GParamFlags)(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY |
                                        G_PARAM_STATIC_STRINGS)));
}

LovaServiceAgent *
lova_service_agent_new(GDBusConnection *connection)
{
  return LOVA_SERVICE_AGENT(g_object_new(LOVA_TYPE_SERVICE_AGENT, "connection", connection, NULL));
}
