// agent: the desktop's location-access agent on the system bus.
#include <clocale>
#include <cstdlib>

#include <glib/gi18n.h>
#include <libnotify/notify.h>

#include "lova-service-agent.h"

#define AGENT_VERSION "2.5.3"
#define EXIT_BAD_OPTIONS 255
#define EXIT_NO_SYSTEM_BUS 254

typedef struct
{
  LovaServiceAgent *agent; /* NULL until the system bus is connected */
  GMainLoop *loop;
} AgentProgram;

static void
on_get_bus_ready(G_GNUC_UNUSED GObject *source, GAsyncResult *res, gpointer user_data)
{
  AgentProgram *program = (AgentProgram *)user_data;
  g_autoptr(GError) error = NULL;
  g_autoptr(GDBusConnection) connection = g_bus_get_finish(res, &error);

  if (connection == NULL)
    {
      g_critical("Failed to get connection to system bus: %s", error->message);
      exit(EXIT_NO_SYSTEM_BUS);
    }
  program->agent = lova_service_agent_new(connection);
}

int
main(int argc, char **argv)
{
  gboolean show_version = FALSE;
  const GOptionEntry entries[] = {
    { "version", 0, 0, G_OPTION_ARG_NONE, &show_version, N_("Display version number"), NULL },
    { NULL, 0, 0, G_OPTION_ARG_NONE, NULL, NULL, NULL },
  };
  g_autoptr(GOptionContext) context = NULL;
  g_autoptr(GError) error = NULL;
  AgentProgram program = { NULL, NULL };

  setlocale(LC_ALL, "");
  textdomain("loctavo");
  bindtextdomain("loctavo", "/usr/share/locale");
  bind_textdomain_codeset("loctavo", "UTF-8");

  g_set_application_name("Loctavo Agent");
  notify_init(_("Loctavo"));

  context = g_option_context_new("- Loctavo Agent service");
  g_option_context_add_main_entries(context, entries, "loctavo");
  if (!g_option_context_parse(context, &argc, &argv, &error))
    {
      g_critical("option parsing failed: %s\n", error->message);
      exit(EXIT_BAD_OPTIONS);
    }

  if (show_version)
    {
      g_print("%s\n", AGENT_VERSION);
      return EXIT_SUCCESS;
    }

  g_bus_get(G_BUS_TYPE_SYSTEM, NULL, on_get_bus_ready, &program);
  program.loop = g_main_loop_new(NULL, FALSE);
  g_main_loop_run(program.loop);

  g_clear_object(&program.agent);
  g_main_loop_unref(program.loop);
  return EXIT_SUCCESS;
}
