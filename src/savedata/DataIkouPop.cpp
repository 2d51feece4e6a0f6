#include "savedata/DataIkouPop.h"

bool DataIkouPop::showFlg = false;

DataIkouPop::DataIkouPop() : BaseClipClass("DataIkouPop") {}

void DataIkouPop::show() { showFlg = true; }

void DataIkouPop::close() { showFlg = false; }

bool DataIkouPop::isShown() { return showFlg; }

void DataIkouPop::dispose() { showFlg = false; }
