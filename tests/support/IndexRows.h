#pragma once

#include <QByteArray>

// The index header, and a row that suits KV506C/2 and three more.
inline const QByteArray Header = "tag,ui,ii,pi,coil,cable,min_current\n";
inline const QByteArray GoodRow = ",30,200,1500,100,20,25\n";
