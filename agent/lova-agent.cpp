#include "lova-agent.h"

enum
{
  PROP_0,
  PROP_MAX_ACCURACY_LEVEL,
};

static const gchar agent_introspection_xml[] =
    "<node>"
    "  <interface name='" LOVA_AGENT_INTERFACE_NAME "'>"
    "    <method name='AuthorizeApp'>"
    "      <arg name='desktop_id' type='s' direction='in'/>"
    "      <arg name='req_accuracy_level' type='u' direction='in'/>"
    "      <arg name='authorized' type='b' direction='out'/>"
    "      <arg name='allowed_accuracy_level' type='u' direction='out'/>"
    "    </method>"
    "    <property name='MaxAccuracyLevel' type='u' access='read'/>"
    "  </interface>"
    "</node>";

GDBusInterfaceInfo *
lova_agent_interface_info(void)
{
  static GDBusInterfaceInfo *info;

  if (g_once_init_enter(&info))
    {
      g_autoptr(GError) error = NULL;
      GDBusNodeInfo *node = g_dbus_node_info_new_for_xml(agent_introspection_xml, &error);

      /* The XML is a constant of this file: failing to parse it is a bug. */
      g_assert_no_error(error);
      g_once_init_leave(&info, g_dbus_interface_info_ref(node->interfaces[0]));
      g_dbus_node_info_unref(node);
    }
  return info;
}

/* ------------------------------------------------------------------------ */
/* The interface */

G_DEFINE_INTERFACE(LovaAgent, lova_agent, G_TYPE_OBJECT)

static void
lova_agent_default_init(LovaAgentInterface *iface)
{
  g_signal_new("handle-authorize-app",
               G_TYPE_FROM_INTERFACE(iface),
               G_SIGNAL_RUN_LAST,
               G_STRUCT_OFFSET(LovaAgentInterface, handle_authorize_app),
               g_signal_accumulator_true_handled,
               NULL,
               g_cclosure_marshal_generic,
               G_TYPE_BOOLEAN,
               3,
               G_TYPE_DBUS_METHOD_INVOCATION,
               G_TYPE_STRING,
               G_TYPE_UINT);

  g_object_interface_install_property(
      iface,
      g_param_spec_uint("max-accuracy-level",
                        "MaxAccuracyLevel",
                        "The D-Bus property \"MaxAccuracyLevel\"",
                        0,
                        G_MAXUINT32,
                        0,
                        (GParamFlags)(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

guint
lova_agent_get_max_accuracy_level(LovaAgent *object)
{
  g_return_val_if_fail(LOVA_IS_AGENT(object), 0);

  return LOVA_AGENT_GET_IFACE(object)->get_max_accuracy_level(object);
}

void
lova_agent_set_max_accuracy_level(LovaAgent *object, guint value)
{
  g_object_set(G_OBJECT(object), "max-accuracy-level", value, NULL);
}

void
lova_agent_complete_authorize_app(G_GNUC_UNUSED LovaAgent *object,
                                  GDBusMethodInvocation *invocation,
                                  gboolean authorized,
                                  guint allowed_accuracy_level)
{
  g_dbus_method_invocation_return_value(
      invocation, g_variant_new("(bu)", authorized, (guint32)allowed_accuracy_level));
}

/* ------------------------------------------------------------------------ */
/* The skeleton */

typedef struct
{
  guint32 max_accuracy_level;
} LovaAgentSkeletonPrivate;

static void lova_agent_skeleton_iface_init(LovaAgentInterface *iface);

G_DEFINE_TYPE_WITH_CODE(LovaAgentSkeleton, lova_agent_skeleton, G_TYPE_DBUS_INTERFACE_SKELETON,
                        G_ADD_PRIVATE(LovaAgentSkeleton)
                            G_IMPLEMENT_INTERFACE(LOVA_TYPE_AGENT, lova_agent_skeleton_iface_init))

static void
skeleton_method_call(G_GNUC_UNUSED GDBusConnection *connection,
                     G_GNUC_UNUSED const gchar *sender,
                     G_GNUC_UNUSED const gchar *object_path,
                     const gchar *interface_name,
                     const gchar *method_name,
                     GVariant *parameters,
                     GDBusMethodInvocation *invocation,
                     gpointer user_data)
{
  /* GDBus has already refused unknown methods and wrong signatures. */
  const gchar *desktop_id = NULL;
  guint32 req_accuracy_level = 0;
  gboolean handled = FALSE;

  g_variant_get(parameters, "(&su)", &desktop_id, &req_accuracy_level);
  g_signal_emit_by_name(user_data, "handle-authorize-app", invocation, desktop_id,
                        (guint)req_accuracy_level, &handled);
  if (!handled)
    g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "Method %s is not implemented on interface %s",
                                          method_name, interface_name);
}

static GVariant *
skeleton_get_property(G_GNUC_UNUSED GDBusConnection *connection,
                      G_GNUC_UNUSED const gchar *sender,
                      G_GNUC_UNUSED const gchar *object_path,
                      G_GNUC_UNUSED const gchar *interface_name,
                      const gchar *property_name,
                      GError **error,
                      gpointer user_data)
{
  LovaAgentSkeleton *skeleton = LOVA_AGENT_SKELETON(user_data);
  LovaAgentSkeletonPrivate *priv = (LovaAgentSkeletonPrivate *)lova_agent_skeleton_get_instance_private(skeleton);

  if (g_strcmp0(property_name, "MaxAccuracyLevel") == 0)
    return g_variant_new_uint32(priv->max_accuracy_level);

  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS, "No such property %s", property_name);
  return NULL;
}

static const GDBusInterfaceVTable skeleton_vtable = {
  skeleton_method_call,
  skeleton_get_property,
  NULL,
  { NULL },
};

static GDBusInterfaceInfo *
lova_agent_skeleton_get_info(G_GNUC_UNUSED GDBusInterfaceSkeleton *skeleton)
{
  return lova_agent_interface_info();
}

static GDBusInterfaceVTable *
lova_agent_skeleton_get_vtable(G_GNUC_UNUSED GDBusInterfaceSkeleton *skeleton)
{
  return (GDBusInterfaceVTable *)&skeleton_vtable;
}

static GVariant *
lova_agent_skeleton_get_properties(GDBusInterfaceSkeleton *skeleton)
{
  LovaAgentSkeletonPrivate *priv =
      (LovaAgentSkeletonPrivate *)lova_agent_skeleton_get_instance_private(LOVA_AGENT_SKELETON(skeleton));
  GVariantBuilder builder;

  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "MaxAccuracyLevel",
                        g_variant_new_uint32(priv->max_accuracy_level));
  return g_variant_builder_end(&builder);
}

static void
lova_agent_skeleton_flush(G_GNUC_UNUSED GDBusInterfaceSkeleton *skeleton)
{
  /* Property changes are announced as they happen. */
}

/* Announces the new MaxAccuracyLevel on every connection the skeleton is exported on. */
static void
emit_max_accuracy_level_changed(LovaAgentSkeleton *skeleton, guint32 value)
{
  GDBusInterfaceSkeleton *interface = G_DBUS_INTERFACE_SKELETON(skeleton);
  const gchar *object_path = g_dbus_interface_skeleton_get_object_path(interface);
  GVariantBuilder changed;

  if (object_path == NULL)
    return;

  g_variant_builder_init(&changed, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&changed, "{sv}", "MaxAccuracyLevel", g_variant_new_uint32(value));
  g_autoptr(GVariant) body = g_variant_ref_sink(
      g_variant_new("(sa{sv}as)", LOVA_AGENT_INTERFACE_NAME, &changed, NULL));

  GList *connections = g_dbus_interface_skeleton_get_connections(interface);
  for (GList *l = connections; l != NULL; l = l->next)
    g_dbus_connection_emit_signal(G_DBUS_CONNECTION(l->data), NULL, object_path,
                                  "org.freedesktop.DBus.Properties", "PropertiesChanged",
                                  body, NULL);
  g_list_free_full(connections, g_object_unref);
}

static void
lova_agent_skeleton_get_property(GObject *object, guint prop_id, GValue *value, GParamSpec *pspec)
{
  LovaAgentSkeletonPrivate *priv =
      (LovaAgentSkeletonPrivate *)lova_agent_skeleton_get_instance_private(LOVA_AGENT_SKELETON(object));

  switch (prop_id)
    {
    case PROP_MAX_ACCURACY_LEVEL:
      g_value_set_uint(value, priv->max_accuracy_level);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
    }
}

static void
lova_agent_skeleton_set_property(GObject *object, guint prop_id, const GValue *value, GParamSpec *pspec)
{
  LovaAgentSkeleton *skeleton = LOVA_AGENT_SKELETON(object);
  LovaAgentSkeletonPrivate *priv = (LovaAgentSkeletonPrivate *)lova_agent_skeleton_get_instance_private(skeleton);

  switch (prop_id)
    {
    case PROP_MAX_ACCURACY_LEVEL:
      {
        guint32 level = g_value_get_uint(value);

        if (level == priv->max_accuracy_level)
          break;
        priv->max_accuracy_level = level;
        emit_max_accuracy_level_changed(skeleton, level);
        break;
      }
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
    }
}

static guint
lova_agent_skeleton_get_max_accuracy_level(LovaAgent *object)
{
  LovaAgentSkeletonPrivate *priv =
      (LovaAgentSkeletonPrivate *)lova_agent_skeleton_get_instance_private(LOVA_AGENT_SKELETON(object));

  return priv->max_accuracy_level;
}

static void
lova_agent_skeleton_iface_init(LovaAgentInterface *iface)
{
  iface->get_max_accuracy_level = lova_agent_skeleton_get_max_accuracy_level;
}

static void
lova_agent_skeleton_init(G_GNUC_UNUSED LovaAgentSkeleton *skeleton)
{
}

static void
lova_agent_skeleton_class_init(LovaAgentSkeletonClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS(klass);
  GDBusInterfaceSkeletonClass *skeleton_class = G_DBUS_INTERFACE_SKELETON_CLASS(klass);

  object_class->get_property = lova_agent_skeleton_get_property;
  object_class->set_property = lova_agent_skeleton_set_property;
  g_object_class_override_property(object_class, PROP_MAX_ACCURACY_LEVEL, "max-accuracy-level");

  skeleton_class->get_info = lova_agent_skeleton_get_info;
  skeleton_class->get_vtable = lova_agent_skeleton_get_vtable;
  skeleton_class->get_properties = lova_agent_skeleton_get_properties;
  skeleton_class->flush = lova_agent_skeleton_flush;
}

LovaAgent *
lova_agent_skeleton_new(void)
{
  return LOVA_AGENT(g_object_new(LOVA_TYPE_AGENT_SKELETON, NULL));
}

/* ------------------------------------------------------------------------ */
/* The proxy */

struct _LovaAgentProxy
{
  GDBusProxy parent_instance;
};

static void lova_agent_proxy_iface_init(LovaAgentInterface *iface);

G_DEFINE_TYPE_WITH_CODE(LovaAgentProxy, lova_agent_proxy, G_TYPE_DBUS_PROXY,
                        G_IMPLEMENT_INTERFACE(LOVA_TYPE_AGENT, lova_agent_proxy_iface_init))

static guint
lova_agent_proxy_get_max_accuracy_level(LovaAgent *object)
{
  g_autoptr(GVariant) value = g_dbus_proxy_get_cached_property(G_DBUS_PROXY(object), "MaxAccuracyLevel");

  return value != NULL ? g_variant_get_uint32(value) : 0;
}

static void
lova_agent_proxy_get_property(GObject *object, guint prop_id, GValue *value, GParamSpec *pspec)
{
  switch (prop_id)
    {
    case PROP_MAX_ACCURACY_LEVEL:
      g_value_set_uint(value, lova_agent_proxy_get_max_accuracy_level(LOVA_AGENT(object)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
    }
}

static void
lova_agent_proxy_set_property(GObject *object, guint prop_id, G_GNUC_UNUSED const GValue *value,
                              GParamSpec *pspec)
{
  switch (prop_id)
    {
    case PROP_MAX_ACCURACY_LEVEL:
      g_warning("MaxAccuracyLevel is read-only on the bus");
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
    }
}

static void
lova_agent_proxy_g_properties_changed(GDBusProxy *proxy, GVariant *changed_properties,
                                      const gchar *const *invalidated_properties)
{
  g_autoptr(GVariant) level = g_variant_lookup_value(changed_properties, "MaxAccuracyLevel", NULL);

  if (level != NULL || g_strv_contains(invalidated_properties, "MaxAccuracyLevel"))
    g_object_notify(G_OBJECT(proxy), "max-accuracy-level");
}

static void
lova_agent_proxy_iface_init(LovaAgentInterface *iface)
{
  iface->get_max_accuracy_level = lova_agent_proxy_get_max_accuracy_level;
}

static void
lova_agent_proxy_init(LovaAgentProxy *proxy)
{
  g_dbus_proxy_set_interface_info(G_DBUS_PROXY(proxy), lova_agent_interface_info());
}

static void
lova_agent_proxy_class_init(LovaAgentProxyClass *klass)
{
  GObjectClass *object_class = G_OBJECT_CLASS(klass);
  GDBusProxyClass *proxy_class = G_DBUS_PROXY_CLASS(klass);

  object_class->get_property = lova_agent_proxy_get_property;
  object_class->set_property = lova_agent_proxy_set_property;
  g_object_class_override_property(object_class, PROP_MAX_ACCURACY_LEVEL, "max-accuracy-level");

  proxy_class->g_properties_changed = lova_agent_proxy_g_properties_changed;
}

void
lova_agent_proxy_new(GDBusConnection *connection,
                     GDBusProxyFlags flags,
                     const gchar *name,
                     const gchar *object_path,
                     GCancellable *cancellable,
                     GAsyncReadyCallback callback,
                     gpointer user_data)
{
  g_async_initable_new_async(LOVA_TYPE_AGENT_PROXY, G_PRIORITY_DEFAULT, cancellable, callback, user_data,
                             "g-flags", flags,
                             "g-name", name,
                             "g-connection", connection,
                             "g-object-path", object_path,
                             "g-interface-name", LOVA_AGENT_INTERFACE_NAME,
                             NULL);
}

LovaAgent *
lova_agent_proxy_new_finish(GAsyncResult *res, GError **error)
{
  g_autoptr(GObject) source = g_async_result_get_source_object(res);
  GObject *proxy = g_async_initable_new_finish(G_ASYNC_INITABLE(source), res, error);

  return proxy != NULL ? LOVA_AGENT(proxy) : NULL;
}
