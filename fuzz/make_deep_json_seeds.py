#!/usr/bin/env python3
"""Writes deep-nesting seeds for the fuzz targets of the readers of outside JSON: a document whose
extra member nests exactly to the program's limit (128 levels with the root), one level past it,
arrays and objects nested far deeper, and brackets that never close. Each seed fits the runs'
4096-byte input bound and carries the selector bytes of its target."""
from seed_writing import write

LIMIT = 128  # kiv::json::kMaxDepth


def arrays(levels):
    return b"[" * levels + b"]" * levels


def objects(levels):
    return b'{"a":' * levels + b"0" + b"}" * levels


def seeds(members, prefix=b""):
    """The deep documents of one reader: its root object with members (text ending in a comma, or
    empty) and the deep value as "pad"."""
    def document(pad):
        return prefix + b"{" + members + b'"pad":' + pad + b"}"

    return {
        "deep_at_limit": document(arrays(LIMIT - 1)),
        "deep_past_limit": document(arrays(LIMIT)),
        "deep_arrays": document(arrays(1900)),
        "deep_objects": document(objects(640)),
        "deep_unclosed": prefix + b"[" * 4000,
        "deep_unclosed_member": document(b"[" * 3900),
    }


write("json_reader", seeds(b'"k":1,'))
write("legal_config", seeds(b'"LegislationVersion":"21.0.0","LegislationTypes":["EU"],"EU":["FR"],'))
write("legal_cache", seeds(b'"LegislationVersion":"21.0.0",'))
# A status selector byte (0: the first status of the target's table).
write("legal_answers", seeds(b'"result":"success",', b"\x00"))
# Status 200, no transfer error, a succeeded flag: the play-time answer.
write("legal_commerce_answers", seeds(b'"remaining_time":60,', b"\x00\x00\x00\x01"))
write("crm_campaigns", seeds(b'"pointcut_actions":{"id":1},'))
# "E": the text is enciphered as the action file is.
write("crm_action_file", seeds(b'"actions":[],', b"E"))
# 0: a stored configuration blob; 1: the configuration's text itself.
write("crm_config", {"stored_" + k: v for k, v in seeds(b'"game":{},', b"\x00").items()})
write("crm_config", {"text_" + k: v for k, v in seeds(b'"game":{},', b"\x01").items()})
# 0: a remote configuration applied; 1: the kept file loaded.
write("tracking_remote_config", {"apply_" + k: v for k, v in seeds(b'"network_send_interval":30,', b"\x00").items()})
write("tracking_remote_config", {"load_" + k: v for k, v in seeds(b'"network_send_interval":30,', b"\x01").items()})
write("game_options_settings", seeds(b'"d":{"enable_debug_output":true},'))
write("game_options_packets", seeds(b'"header":{"partial":true},'))
write("game_profiles", seeds(b'"header":{"library_version":1},'))
# 0: the events store text; 3: the summary.
write("social_events", {"store_" + k: v for k, v in seeds(b'"events":[],', b"\x00").items()})
write("social_events", {"summary_" + k: v for k, v in seeds(b'"id":1,', b"\x03").items()})
# 2: the news answer; 0: a reward's content.
write("in_game_browser_texts", {"news_" + k: v for k, v in seeds(b'"success":true,"unread":1,', b"\x02").items()})
write("in_game_browser_texts", {"reward_" + k: v for k, v in seeds(b'"success":true,', b"\x00").items()})
# Width 1280, height 720, a diagonal of 15.6 inches.
write("resolution_profiles", seeds(b'"RES_2":{"deviceScaleCoeff":2},', b"\x00\x05\xd0\x02\xaa"))
write("consent_state", seeds(b'"version":1,"purposes":{},"vendors":{},'))
write("localization_json", seeds(b'"code":"en",'))
write("offline_store", seeds(b'"items":[],'))
write("pell_json", seeds(b'"tone":{},'))
write("online_framework_json", seeds(b'"type":1,'))
# A quota byte, then the table of contents.
write("save_toc", seeds(b'"TOC":{},', b"\x01"))
# 1: the stored-configuration list.
write("config_store", {"list_" + k: v for k, v in seeds(b'"key":"1000",', b"\x01").items()})
